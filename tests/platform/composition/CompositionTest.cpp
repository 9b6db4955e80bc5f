/*
 * Checks how visuals are animated over time, from key frames and easing curves up to running fades
 * and offsets. The fixture gives its compositor a manual clock, so values change only when a test
 * advances it and each check falls at an exact time. FadeAsync and OffsetAsync return tasks that
 * end when the animation has finished, was replaced or was stopped. The count of running
 * animations shows that ended ones are also let go. One test uses a compositor with its default
 * clock and has to run the UI dispatcher to see any progress.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/async/Dispatcher.h"
#include "platform/composition/AnimationKit.h"
#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"

using namespace Platform;
using namespace Platform::Composition;
using namespace std::chrono_literals;

namespace {

class CompositionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Async::Dispatcher::UI().BindToCurrentThread();
        // Replaces the default clock before the visual exists, so no animation of the fixture can
        // run on real time.
        compositor.Clock(clock);
        visual = compositor.CreateVisual();
    }

    Compositor compositor;
    std::shared_ptr<ManualCompositionClock> clock = std::make_shared<ManualCompositionClock>();
    std::shared_ptr<Visual> visual;
};

TEST_F(CompositionTest, AFadeMovesTowardsItsTargetAndEndsExactlyThereWhenItsTimeIsUp) {
    visual->Opacity(0);
    auto fade = FadeAsync(visual, 1, 250ms);
    // Starting an animation must not make the value jump.
    EXPECT_FLOAT_EQ(visual->Opacity(), 0);
    float previous = 0;
    // Four steps of 50 ms reach 200 of the 250 ms, so the fade is under way at each check. The
    // fifth step below ends it.
    for (int step = 1; step < 5; ++step) {
        clock->Advance(50ms);
        EXPECT_GT(visual->Opacity(), previous) << step;
        EXPECT_LT(visual->Opacity(), 1) << step;
        previous = visual->Opacity();
        EXPECT_FALSE(fade.IsCompleted());
    }
    clock->Advance(50ms);
    EXPECT_FLOAT_EQ(visual->Opacity(), 1);
    // The task ends within the Advance that reaches the target, without the dispatcher being run.
    EXPECT_TRUE(fade.IsCompleted());
    EXPECT_EQ(compositor.RunningAnimationCount(), 0u);
}

TEST_F(CompositionTest, AnOffsetLiftsFromWhereTheVisualIsAndKeepsItsDepth) {
    visual->Offset({5, 0, 2});
    // The two numbers are the X and Y to reach, not distances to move: X goes from 5 to 0. Z is
    // not given and must stay at 2 throughout.
    auto lift = OffsetAsync(visual, 0, -3, 350ms);
    clock->Advance(175ms);
    EXPECT_LT(visual->Offset().X, 5);
    EXPECT_GT(visual->Offset().X, 0);
    EXPECT_LT(visual->Offset().Y, 0);
    EXPECT_GT(visual->Offset().Y, -3);
    EXPECT_FLOAT_EQ(visual->Offset().Z, 2);
    clock->Advance(175ms);
    // Compared exactly, because the end must be the target itself and not a nearly equal result of
    // interpolation.
    EXPECT_EQ(visual->Offset(), (Vector3{0, -3, 2}));
    EXPECT_TRUE(lift.IsCompleted());
}

TEST_F(CompositionTest, NothingMovesDuringTheDelay) {
    visual->Opacity(0.5f);
    // The last argument is the delay, so the fade runs from 200 to 300 ms. The checks fall at 150,
    // before it starts, at 250, halfway, and at 350, past its end.
    auto fade = FadeAsync(visual, 0, 100ms, 200ms);
    clock->Advance(150ms);
    EXPECT_FLOAT_EQ(visual->Opacity(), 0.5f);
    clock->Advance(100ms);
    EXPECT_LT(visual->Opacity(), 0.5f);
    clock->Advance(100ms);
    EXPECT_FLOAT_EQ(visual->Opacity(), 0);
    EXPECT_TRUE(fade.IsCompleted());
}

// Leaving a tile before the hover has finished: the exit animations take over from where the entry got to.
TEST_F(CompositionTest, ANewAnimationOfAPropertyEndsTheRunningOneAndStartsFromItsValue) {
    visual->Opacity(0);
    auto enter = FadeAsync(visual, 1, 250ms);
    clock->Advance(100ms);
    const float reached = visual->Opacity();
    auto exit = FadeAsync(visual, 0, 250ms);
    // A replaced animation completes its task, so code awaiting the entry is not left hanging.
    EXPECT_TRUE(enter.IsCompleted());
    EXPECT_FLOAT_EQ(visual->Opacity(), reached);
    clock->Advance(50ms);
    EXPECT_LT(visual->Opacity(), reached);
    // Together with the 50 ms before, this makes the full 250 ms of the exit, which is timed from
    // its own start and not from that of the entry.
    clock->Advance(200ms);
    EXPECT_FLOAT_EQ(visual->Opacity(), 0);
    EXPECT_TRUE(exit.IsCompleted());
}

TEST_F(CompositionTest, SettingAValueStopsThatPropertysAnimationOnly) {
    auto fade = FadeAsync(visual, 0, 250ms);
    auto lift = OffsetAsync(visual, 0, -3, 350ms);
    visual->Opacity(0.25f);
    EXPECT_TRUE(fade.IsCompleted());
    EXPECT_FALSE(lift.IsCompleted());
    // Long enough for the fade as well, had it still been running; the opacity would then be 0.
    clock->Advance(350ms);
    EXPECT_FLOAT_EQ(visual->Opacity(), 0.25f);
    EXPECT_EQ(visual->Offset(), (Vector3{0, -3, 0}));
}

Async::Task<void> Hover(std::shared_ptr<Visual> overlay, std::shared_ptr<Visual> child, int& finished) {
    auto fade = FadeAsync(overlay, 1, 250ms);
    auto lift = OffsetAsync(child, 0, -3, 350ms);
    // Both animations were started before this first await, so they run side by side. The order of
    // the awaits does not matter: one that has already ended lets the coroutine go straight on.
    co_await fade;
    co_await lift;
    ++finished;
}

TEST_F(CompositionTest, AwaitingBothHoverAnimationsGoesOnWhenTheLongerHasEnded) {
    auto overlay = compositor.CreateVisual();
    overlay->Opacity(0);
    int finished = 0;
    auto hover = Hover(overlay, visual, finished);
    clock->Advance(250ms);
    EXPECT_FLOAT_EQ(overlay->Opacity(), 1);
    // The fade is over at 250 ms, but the lift has 100 ms to go and holds the coroutine at its
    // second await.
    EXPECT_EQ(finished, 0);
    clock->Advance(100ms);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(hover.IsCompleted());
}

TEST_F(CompositionTest, ADiscardedVisualEndsItsAnimations) {
    auto fade = FadeAsync(visual, 0, 250ms);
    // Drops the test's only handle. The end is noticed at the next frame, 16 ms into a fade of
    // 250.
    visual.reset();
    clock->Advance(16ms);
    EXPECT_TRUE(fade.IsCompleted());
    EXPECT_EQ(compositor.RunningAnimationCount(), 0u);
}

TEST_F(CompositionTest, OnlyOffsetAndOpacityCanBeAnimatedEachWithItsOwnKind) {
    auto scalar = compositor.CreateScalarKeyFrameAnimation();
    scalar.InsertKeyFrame(1, 0.5f);
    auto vector = compositor.CreateVector3KeyFrameAnimation();
    vector.InsertKeyFrame(1, Vector3{1, 1, 1});
    // The first three calls are refused for the property or for the kind of value it takes: Offset
    // needs a vector, Opacity a scalar. None of them may leave an animation behind, which the
    // final count confirms.
    EXPECT_THROW(visual->StartAnimation("Scale", scalar), ArgumentException);
    EXPECT_THROW(visual->StartAnimation("Offset", scalar), ArgumentException);
    EXPECT_THROW(visual->StartAnimation("Opacity", vector), ArgumentException);
    // Progress has to lie between 0 and 1.
    EXPECT_THROW(scalar.InsertKeyFrame(1.5f, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(scalar.Duration(0ms), ArgumentOutOfRangeException);
    EXPECT_EQ(compositor.RunningAnimationCount(), 0u);
}

TEST_F(CompositionTest, TheSystemClockDrivesAnimationsThroughTheUiDispatcher) {
    Compositor live;
    auto target = live.CreateVisual();
    auto fade = FadeAsync(target, 0, 40ms);
    // No manual clock is set, so frames arrive only while the dispatcher runs. The 10 s are a
    // limit for slow machines, not the expected time.
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil([&] { return fade.IsCompleted(); }, 10s));
    EXPECT_FLOAT_EQ(target->Opacity(), 0);
}

struct KeyFrameCase {
    float progress;
    float expected;
};

class KeyFrameTest : public ::testing::TestWithParam<KeyFrameCase> {};

// Frames at 0.5 (value 10) and 1 (value 0), linear, starting from 2: without a frame at 0 the start value leads in.
TEST_P(KeyFrameTest, InterpolatesBetweenNeighbouringFrames) {
    ScalarKeyFrameAnimation animation;
    // Inserted in the wrong order on purpose: the frames must be sorted by progress, not by
    // insertion.
    animation.InsertKeyFrame(1, 0);
    animation.InsertKeyFrame(0.5f, 10);
    EXPECT_NEAR(animation.ValueAt(GetParam().progress, 2), GetParam().expected, 1e-5);
}

// At 0.25 the value is halfway from the start value 2 to 10, which is 6; at 0.75 it is halfway
// from 10 to 0, which is 5. Progress outside 0 to 1 is held at the nearer end, so -1 gives 2 and 2
// gives 0.
INSTANTIATE_TEST_SUITE_P(Table, KeyFrameTest,
                         ::testing::Values(KeyFrameCase{0, 2}, KeyFrameCase{0.25f, 6}, KeyFrameCase{0.5f, 10},
                                           KeyFrameCase{0.75f, 5}, KeyFrameCase{1, 0}, KeyFrameCase{-1, 2}, KeyFrameCase{2, 0}));

struct EasingCase {
    float x1, y1, x2, y2, progress, expected;
};

class CubicBezierTest : public ::testing::TestWithParam<EasingCase> {};

TEST_P(CubicBezierTest, MatchesTheCurveThroughItsControlPoints) {
    const auto& c = GetParam();
    // Progress is the x of the curve and the result its y, so the point for that x has to be found
    // first. Using 0.5 directly as the curve's parameter would give 0.5375 in the first row
    // instead of 0.8024.
    EXPECT_NEAR(CubicBezierEasingFunction(c.x1, c.y1, c.x2, c.y2).Ease(c.progress), c.expected, 1e-3);
}

// "ease" (0.25, 0.1, 0.25, 1) at 0.5 is 0.8024 in every browser; a straight control polygon is linear.
INSTANTIATE_TEST_SUITE_P(Table, CubicBezierTest,
                         ::testing::Values(EasingCase{0.25f, 0.1f, 0.25f, 1, 0.5f, 0.8024f},
                                           EasingCase{1.0f / 3, 1.0f / 3, 2.0f / 3, 2.0f / 3, 0.3f, 0.3f},
                                           EasingCase{0.1f, 0.9f, 0.2f, 1, 0, 0}, EasingCase{0.1f, 0.9f, 0.2f, 1, 1, 1}));

}  // namespace
