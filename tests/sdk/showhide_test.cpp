// The show/hide package: show activates and plays the in animation; hide plays the out one, then
// deactivates.
#include "platform/anim/animation_controller.h"
#include "platform/anim/visual.h"
#include "platform/core/registry.h"
#include "platform/core/resources.h"
#include "platform/sdk/showhide.h"

#include <gtest/gtest.h>

namespace by {
namespace {
using sdk::ShowHide;

// The default alpha is 0.8 rather than 1, so a fade that ended at full opacity instead of the
// element's own alpha would fail the tests.
struct Paint : Component {
    Color color{1, 1, 1, 0.8f};
    static void describe(Describer<Paint>&) {}
};

class ShowHideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs before each test, while the static flag lets the type registrations happen
        // once per process.
        static bool registered = false;
        if (!registered) {
            anim::register_types();
            sdk::register_showhide_types();
            Registry::get().add<Paint>("Paint");
            // Ties fades to Paint's color; the setter taking a string does nothing, as no test
            // here needs it.
            anim::add_visual<Paint>(&Paint::color, [](Paint&, const std::string&) {});
            registered = true;
        }
        resources::set_root(std::string(BY_FIXTURES) + "/anim");
    }
    Engine engine_;
    // Both systems are constructed from engine_, so they must stay declared after it: members are
    // built in declaration order and destroyed in reverse.
    tween::TweenSystem tweens_{engine_};
    anim::AnimationSystem animations_{engine_};

    // An inactive element with a show/hide of 0.25 s (15 frames).
    ShowHide* make(ShowHide::Style style) {
        // The scale of 2 tells a restored own scale apart from a plain reset to 1. The element is
        // returned inactive, so show() has to activate it.
        SceneObject* o = engine_.create_object("Tick");
        o->local_scale = {2, 2, 1};
        o->add<Paint>();
        auto* s = o->add<ShowHide>();
        s->style = style;
        o->set_active(false);
        return s;
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            engine_.frame(1.0 / 60.0);
    }
};

TEST_F(ShowHideTest, ScaleStyleGrowsInAndShrinksOutBeforeDeactivating) {
    ShowHide* s = make(ShowHide::Style::scale);
    SceneObject& o = s->object();
    s->show();
    EXPECT_TRUE(o.active_self());
    // No frame has run yet, so show() itself must set the starting scale; otherwise the element
    // could appear at full size first. Only x and y shrink, z stays 1.
    EXPECT_EQ(o.local_scale, (Vec3{0, 0, 1}));
    run(15);
    EXPECT_EQ(o.local_scale, (Vec3{2, 2, 1}));

    s->hide();
    // One frame short of the end: 14/60 s is about 0.233 s of the 0.25 s, so the element is small
    // but still active.
    run(14);
    EXPECT_TRUE(o.active_self()) << "the out animation plays on an active element";
    EXPECT_TRUE(s->is_hiding());
    EXPECT_LT(o.local_scale.x, 0.5f);
    run(1);
    EXPECT_FALSE(o.active_self());
    EXPECT_FALSE(s->is_hiding());
    EXPECT_EQ(o.local_scale, (Vec3{2, 2, 1})) << "its own scale is back for the next time";

    s->hide(); // already hidden: nothing
    run(30);
    EXPECT_FALSE(o.active_self());
}

TEST_F(ShowHideTest, ShowDuringHideCallsTheHideOff) {
    ShowHide* s = make(ShowHide::Style::scale);
    SceneObject& o = s->object();
    s->show();
    // 20 frames outlast the 15-frame show. The hide is then interrupted after 5 frames, and the
    // last 30 would cover its remaining 10, so a hide still pending would deactivate the element.
    run(20);
    s->hide();
    run(5);
    s->show();
    run(30);
    EXPECT_TRUE(o.active_self());
    EXPECT_EQ(o.local_scale, (Vec3{2, 2, 1}));
}

TEST_F(ShowHideTest, FadeStyleFadesTheDrawingComponent) {
    ShowHide* s = make(ShowHide::Style::fade);
    auto* paint = s->object().get<Paint>();
    s->show();
    EXPECT_EQ(paint->color.a, 0);
    run(15);
    EXPECT_EQ(paint->color.a, 0.8f) << "back to the element's own alpha";
    s->hide();
    run(15);
    EXPECT_FALSE(s->object().active_self());
    EXPECT_EQ(paint->color.a, 0.8f);
    EXPECT_EQ(s->object().local_scale, (Vec3{2, 2, 1})) << "a fade leaves the scale alone";
}

TEST_F(ShowHideTest, NamedStatesOfTheControllerAreTheAnimations) {
    SceneObject* o = engine_.create_object("Tick");
    auto* a = o->add<anim::AnimationController>();
    a->set_controller("Animations/Tick");
    auto* s = o->add<ShowHide>();
    s->in_state = "In";
    s->out_state = "Out";
    o->set_active(false);

    s->show();
    EXPECT_EQ(a->state(), "In");
    run(31);
    EXPECT_EQ(o->local_scale.x, 1);
    s->hide();
    EXPECT_EQ(a->state(), "Out");
    // The hide takes 29 + 1 = 30 frames, or 0.5 s, so here the length comes from the out state and
    // not from the 0.25 s of the other tests.
    run(29);
    EXPECT_TRUE(o->active_self());
    run(1);
    EXPECT_FALSE(o->active_self()) << "deactivated when the out state has played its length";
    s->show();
    EXPECT_EQ(a->state(), "In");
}

TEST_F(ShowHideTest, HideInsideAnInactiveParentDeactivatesAtOnce) {
    ShowHide* s = make(ShowHide::Style::scale);
    SceneObject* parent = engine_.create_object("Panel");
    s->object().set_parent(parent);
    s->show();
    // The child keeps its own active flag under an inactive parent. No frame is run after hide(),
    // so the flag must be cleared within the call itself.
    parent->set_active(false);
    s->hide();
    EXPECT_FALSE(s->object().active_self());
}

} // namespace
} // namespace by
