# Copies authored content into the build tree, leaving out the build's own files and generator inputs.
file(COPY ${SRC}/ DESTINATION ${DST}
     PATTERN "CMakeLists.txt" EXCLUDE
     PATTERN "*.cmake" EXCLUDE
     PATTERN "media" EXCLUDE)
