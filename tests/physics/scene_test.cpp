// Bodies and colliders authored in scene files: fields, load errors, what a dump shows.
#include "physics_fixture.h"

#include "platform/core/scene_file.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using namespace physics;

TEST(PhysicsScene, AuthoredShapesLoadAndSettle) {
    test::PhysicsWorld p;
    p.load("Shapes");
    auto* crate = p.at("/Crate").get<Body>();
    EXPECT_EQ(crate->density, 2);
    EXPECT_TRUE(crate->freeze_rotation);
    EXPECT_EQ(p.at("/Crate").get<BoxCollider>()->bounce, 0.2f);
    EXPECT_EQ(p.at("/Stone").get<CircleCollider>()->mask, 65533);
    EXPECT_EQ(p.at("/Floor").get<EdgeCollider>()->points.size(), 4u);
    p.steps(150);
    // The crate lands on the edge floor; the stone settles in the ramp's notch, below its outline's top.
    EXPECT_NEAR(p.at("/Crate").position().y, -2.5f, 0.05f);
    EXPECT_NEAR(p.at("/Stone").position().x, -1.0f, 0.1f);
    EXPECT_LT(p.at("/Stone").position().y, -0.1f);
    EXPECT_GT(p.at("/Stone").position().y, -0.7f);
    EXPECT_EQ(p.world->body_count(), 5);

    nlohmann::ordered_json dump;
    crate->describe_state(dump);
    EXPECT_EQ(dump["body"], "dynamic");
    EXPECT_EQ(dump["velocity"].size(), 2u);
    nlohmann::ordered_json zone;
    p.at("/Zone").get<BoxCollider>()->describe_state(zone);
    EXPECT_EQ(zone["trigger"], true);
}

TEST(PhysicsScene, ABadBodyTypeNamesTheFileThePlaceAndTheChoices) {
    test::PhysicsWorld p;
    try {
        content::read_scene(content::scene_file("BadBody"));
        FAIL() << "a bad body type loaded";
    } catch (const ContentFileError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("BadBody.json"), std::string::npos) << m;
        EXPECT_NE(m.find("/objects/0/components/0/body_type"), std::string::npos) << m;
        EXPECT_NE(m.find("dynamic, kinematic, static"), std::string::npos) << m;
    }
}

} // namespace
} // namespace by
