// Picture checks for shell scripts:
//   render_check_tool size FILE.png                 prints WxH
//   render_check_tool compare A.png B.png [FRACTION] exit 0 when at most FRACTION of the pixels differ
//   render_check_tool xshot OUT.png                  the X server's whole screen ($DISPLAY), from outside
#include "golden.h"

#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The size goes to stdout and errors to stderr, so a script can capture the output as it is.
int size(const char* file) {
    SDL_Surface* s = by::test::load_png(file);
    if (!s) {
        std::fprintf(stderr, "cannot read %s: %s\n", file, SDL_GetError());
        return 1;
    }
    std::printf("%dx%d\n", s->w, s->h);
    SDL_FreeSurface(s);
    return 0;
}

// Exit code 1 covers both an unreadable file and pictures that differ too much. Only the second
// prints the count of differing pixels.
int compare(const char* a, const char* b, double fraction) {
    SDL_Surface* sa = by::test::load_png(a);
    SDL_Surface* sb = by::test::load_png(b);
    if (!sa || !sb) {
        std::fprintf(stderr, "cannot read %s\n", !sa ? a : b);
        return 1;
    }
    by::test::Tolerance t;
    // Only the share of pixels can be set from the command line; the channel threshold keeps its
    // default.
    t.max_fraction = fraction;
    const by::test::Diff d = by::test::compare(sa, sb, t.channel_threshold);
    SDL_FreeSurface(sa);
    SDL_FreeSurface(sb);
    std::printf("%ld of %ld pixels differ (%.3f %%)%s\n", d.differing, d.total, d.fraction() * 100,
                d.same_size ? "" : "; sizes differ");
    return by::test::within(d, t) ? 0 : 1;
}

// Copies the root window's pixels into an ARGB surface and saves that as a PNG.
int xshot(const char* out) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display %s\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attrs;
    XGetWindowAttributes(display, root, &attrs);
    XImage* image = XGetImage(display, root, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "cannot read the screen\n");
        XCloseDisplay(display);
        return 1;
    }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, attrs.width, attrs.height, 32, SDL_PIXELFORMAT_ARGB8888);
    // Counts the zero bits below a channel's mask: 0xFF0000 gives 16 and 0xFF gives 0. The test
    // for a zero mask comes first, as the loop would otherwise never end on one.
    auto shift_of = [](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    };
    const int rs = shift_of(image->red_mask), gs = shift_of(image->green_mask),
              bs = shift_of(image->blue_mask);
    for (int y = 0; y < attrs.height; ++y)
        for (int x = 0; x < attrs.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The server's masks decide where each channel lies, so the order may be RGB or BGR.
            // With a red mask of 0xFF0000, the pixel 0x123456 gives a red of 0x12.
            const Uint32 r = (p & image->red_mask) >> rs, g = (p & image->green_mask) >> gs,
                         b = (p & image->blue_mask) >> bs;
            // The pitch is in bytes, hence the division by 4 to step in whole pixels. Alpha is set
            // to full here because the three masks carry no opacity.
            static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    // The pixels are copied by now, so the X image and the connection can go before the file is
    // written.
    XDestroyImage(image);
    XCloseDisplay(display);
    const int rc = IMG_SavePNG(s, out) == 0 ? 0 : 1;
    if (rc) std::fprintf(stderr, "cannot write %s: %s\n", out, SDL_GetError());
    SDL_FreeSurface(s);
    return rc;
}

} // namespace

// Too few arguments for a command fall through to the usage text and exit code 2, which keeps
// misuse apart from a failed check.
int main(int argc, char** argv) {
    if (argc >= 3 && !std::strcmp(argv[1], "size")) return size(argv[2]);
    // `atof` reads text that is no number as 0, and then a single differing pixel fails the
    // comparison.
    if (argc >= 4 && !std::strcmp(argv[1], "compare"))
        return compare(argv[2], argv[3], argc >= 5 ? std::atof(argv[4]) : by::test::Tolerance{}.max_fraction);
    if (argc >= 3 && !std::strcmp(argv[1], "xshot")) return xshot(argv[2]);
    std::fprintf(stderr, "usage: %s size FILE | compare A B [FRACTION] | xshot OUT\n", argv[0]);
    return 2;
}
