/*
 * Covers expression animations, the property sets they read, and scoped batches that report when a
 * group of animations has ended. An expression is parsed when its text is set, evaluated once when
 * it is started on a visual, and then again at each frame from the current values of its property
 * set. The shared fixture supplies a manual clock, one visual and a set with a Translation vector;
 * nothing moves and no batch completes until a test advances the clock. The parameterized tests
 * separate texts that cannot be parsed from those that parse but cannot be evaluated.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/composition/Compositor.h"
#include "platform/core/Exceptions.h"

using namespace Platform;
using namespace Platform::Composition;
using namespace std::chrono_literals;

namespace {

// Keeps an element in view once scrolling has passed it. With OffsetY 100 and a translation of
// -160 the sum is -60, so the second branch gives -100 + 160 = 60, just what was scrolled too far.
// The uneven spacing is part of what the parser has to accept.
constexpr const char* Sticky = "ScrollingProperties.Translation.Y +OffsetY> 0 ? 0 : -OffsetY - ScrollingProperties.Translation.Y";

class ExpressionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Async::Dispatcher::UI().BindToCurrentThread();
        compositor.Clock(clock);
        visual = compositor.CreateVisual();
        scrolling = compositor.CreatePropertySet();
        scrolling->InsertVector3("Translation", {0, 0, 0});
    }

    // Has only a frame at the end, so it leads from whatever value the property has at the start
    // to the given one.
    ScalarKeyFrameAnimation Ramp(float to, std::chrono::milliseconds duration) {
        auto animation = compositor.CreateScalarKeyFrameAnimation();
        animation.InsertKeyFrame(1, to);
        animation.Duration(duration);
        return animation;
    }

    Compositor compositor;
    std::shared_ptr<ManualCompositionClock> clock = std::make_shared<ManualCompositionClock>();
    std::shared_ptr<Visual> visual;
    std::shared_ptr<CompositionPropertySet> scrolling;
};

struct ValueCase {
    std::string text;
    float translationY;
    float offsetY;
    float expected;
};

// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in Test a second time.
class ExpressionValueTest : public ExpressionFixture, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ExpressionValueTest, EvaluatesWithCPrecedence) {
    const auto& c = GetParam();
    scrolling->InsertVector3("Translation", {0, c.translationY, 0});
    // The text is parsed before its parameters are known, so names are resolved only when it is
    // evaluated.
    auto expression = compositor.CreateExpressionAnimation(c.text);
    expression.SetReferenceParameter("ScrollingProperties", scrolling);
    expression.SetScalarParameter("OffsetY", c.offsetY);
    EXPECT_FLOAT_EQ(expression.EvaluateScalar(), c.expected) << c.text;
}

// Results are picked so that wrong grouping shows: 10 - 3 - 4 would be 11 if grouped from the
// right, and 12 / 3 / 2 would be 8.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionValueTest,
    ::testing::Values(ValueCase{Sticky, 0, 100, 0},      // at rest
                      ValueCase{Sticky, -60, 100, 0},    // scrolled less than the element's distance
                      ValueCase{Sticky, -100, 100, 0},   // exactly there: the other branch, which is 0 as well
                      ValueCase{Sticky, -160, 100, 60},  // past it: pushed down by what was scrolled beyond
                      ValueCase{"1 + 2 * 3", 0, 0, 7}, ValueCase{"(1 + 2) * 3", 0, 0, 9},
                      ValueCase{"10 - 3 - 4", 0, 0, 3},  // left to right
                      ValueCase{"12 / 3 / 2", 0, 0, 2}, ValueCase{"--2", 0, 0, 2}, ValueCase{"-OffsetY*2", 0, 4, -8},
                      ValueCase{"0 > 1 ? 1 : 0 > -1 ? 2 : 3", 0, 0, 2},  // the conditional groups to the right
                      ValueCase{"1 < 2 && 2 <= 2 && !(3 == 4) && 3 != 4 ? 1 : 0", 0, 0, 1},
                      ValueCase{"1 > 2 || 2 >= 3 ? 1 : 0", 0, 0, 0},
                      ValueCase{"  scrollingproperties . TRANSLATION . y  ", -5, 0, -5},  // spaces anywhere, letter case aside
                      ValueCase{".5 + 1.25", 0, 0, 1.75f}));

class ExpressionSyntaxTest : public ExpressionFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(ExpressionSyntaxTest, UnreadableTextIsRefusedWhenSet) {
    EXPECT_THROW(compositor.CreateExpressionAnimation(GetParam()), ArgumentException) << GetParam();
    ExpressionAnimation kept("1");
    // A failed change must leave the object usable, so the new text has to be parsed in full
    // before it replaces the old one.
    EXPECT_THROW(kept.Expression(GetParam()), ArgumentException);
    EXPECT_EQ(kept.Expression(), "1");  // the earlier expression stays
}

// Besides unfinished forms, these rows cover input left over after a complete expression, as in "1
// 2", and a dot that is not followed by a name, as in "P..X" and "P.1".
INSTANTIATE_TEST_SUITE_P(Table, ExpressionSyntaxTest,
                         ::testing::Values("1 +", "(1 + 2", "1 ? 2", "P..X", "1 2", "P.", "3 # 4", "1 <> 2", "?", "P.1"));

struct FaultCase {
    std::string text;
};

class ExpressionFaultTest : public ExpressionFixture, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ExpressionFaultTest, AnExpressionThatCannotBeEvaluatedIsRefusedAtStart) {
    // Must succeed for every row: these texts pass the parser, even the blank one, and fail only
    // when a value is needed.
    auto expression = compositor.CreateExpressionAnimation(GetParam().text);
    expression.SetReferenceParameter("Set", scrolling);
    expression.SetScalarParameter("Number", 3);
    // A value other than zero, so that a refused start that wrote a default into Y would be
    // noticed.
    visual->Offset({0, 7, 0});
    EXPECT_THROW(visual->StartAnimation("Offset.Y", expression), ArgumentException) << GetParam().text;
    EXPECT_EQ(visual->Offset(), (Vector3{0, 7, 0}));
    // The refused expression must not stay registered, or it would be evaluated again at each
    // frame.
    EXPECT_EQ(compositor.RunningAnimationCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ExpressionFaultTest,
                         ::testing::Values(FaultCase{"Missing + 1"},        // not a parameter
                                           FaultCase{"Set.Scale.Y"},        // not a member of the set
                                           FaultCase{"Set.Translation.W"},  // not a component
                                           FaultCase{"Number.X"},           // a scalar has no members
                                           FaultCase{"Set.Translation"},    // a vector where a number is needed
                                           FaultCase{"Set"},                // the set itself
                                           FaultCase{"1 < 2"},              // a truth value where a number is needed
                                           FaultCase{"Number ? 1 : 2"},     // a number where a truth value is needed
                                           FaultCase{"   "}));              // nothing at all

TEST_F(ExpressionFixture, ARunningExpressionFollowsItsPropertySetFromTheNextFrame) {
    auto expression = compositor.CreateExpressionAnimation(Sticky);
    expression.SetReferenceParameter("ScrollingProperties", scrolling);
    expression.SetScalarParameter("OffsetY", 100);
    visual->Offset({3, 0, 0});
    // The first evaluation happens within this call: 0 + 100 > 0 gives 0 for Y, while X keeps its
    // 3.
    visual->StartAnimation("Offset.Y", expression);
    EXPECT_EQ(visual->Offset(), (Vector3{3, 0, 0}));

    scrolling->InsertVector3("Translation", {0, -250, 0});
    EXPECT_FLOAT_EQ(visual->Offset().Y, 0);  // the compositor evaluates at its frame
    clock->Advance(16ms);
    // -250 + 100 is below 0, so Y becomes -100 + 250 = 150.
    EXPECT_EQ(visual->Offset(), (Vector3{3, 150, 0}));

    // The started animation took a copy: later changes to the object do not reach it.
    expression.SetScalarParameter("OffsetY", 0);
    // With the copied OffsetY of 100 this gives -100 + 300 = 200. Had the change to 0 got through,
    // it would be 300.
    scrolling->InsertVector3("Translation", {0, -300, 0});
    clock->Advance(16ms);
    EXPECT_FLOAT_EQ(visual->Offset().Y, 200);
    // An expression has no end of its own; it runs on until it is replaced, stopped or can no
    // longer be evaluated.
    EXPECT_EQ(compositor.RunningAnimationCount(), 1u);

    // A new animation of the property replaces it.
    visual->StartAnimation("offset.y", Ramp(10, 100ms));
    clock->Advance(100ms);
    // The old expression would turn this into 300, so a Y that stays at 10 proves it is gone.
    scrolling->InsertVector3("Translation", {0, -400, 0});
    clock->Advance(16ms);
    EXPECT_FLOAT_EQ(visual->Offset().Y, 10);
    EXPECT_EQ(compositor.RunningAnimationCount(), 0u);
}

TEST_F(ExpressionFixture, AnExpressionWhosePropertyChangesKindStopsWhereItWas) {
    auto expression = compositor.CreateExpressionAnimation("S.Translation.Y * 2");
    expression.SetReferenceParameter("S", scrolling);
    scrolling->InsertVector3("Translation", {0, 4, 0});
    auto running = visual->StartAnimation("Opacity", expression);
    // 4 * 2, already set by the start. Opacity is not limited to 1 here.
    EXPECT_FLOAT_EQ(visual->Opacity(), 8);
    // Puts a scalar in place of the vector of the same name, so ".Y" has nothing to refer to any
    // more.
    scrolling->InsertScalar("Translation", 1);
    // The fault ends the animation quietly: it must not be thrown out of the frame, where it would
    // disturb whoever drives the clock.
    clock->Advance(16ms);
    EXPECT_FLOAT_EQ(visual->Opacity(), 8);
    EXPECT_TRUE(running.IsCompleted());
    EXPECT_EQ(compositor.RunningAnimationCount(), 0u);
}

TEST_F(ExpressionFixture, ComponentsAndTheWholeOffsetReplaceEachOther) {
    auto whole = compositor.CreateVector3KeyFrameAnimation();
    whole.InsertKeyFrame(1, Vector3{100, 100, 100});
    whole.Duration(100ms);
    // Three ways to take over follow: a component replaces the whole offset, a plain value stops a
    // component, and kinds that do not fit are refused.
    visual->StartAnimation("Offset", whole);
    clock->Advance(50ms);
    // Kept because X and Z must stay exactly here once the animation of Y has ended that of the
    // whole vector.
    const Vector3 halfway = visual->Offset();
    visual->StartAnimation("OFFSET.Y", Ramp(-10, 100ms));  // the whole offset stops where it is
    clock->Advance(100ms);
    // Had the first animation gone on, X and Z would have reached 100 by now.
    EXPECT_EQ(visual->Offset(), (Vector3{halfway.X, -10, halfway.Z}));

    visual->StartAnimation("Offset.X", Ramp(7, 100ms));
    visual->Offset({1, 2, 3});  // setting the offset stops its components too
    clock->Advance(100ms);
    // X would be 7 if its ramp had survived the assignment.
    EXPECT_EQ(visual->Offset(), (Vector3{1, 2, 3}));
    EXPECT_THROW(visual->StartAnimation("Offset.W", Ramp(1, 100ms)), ArgumentException);
    // An expression yields a single number, which cannot drive the whole vector, only one
    // component or the opacity.
    EXPECT_THROW(visual->StartAnimation("Offset", compositor.CreateExpressionAnimation("1")), ArgumentException);
}

TEST_F(ExpressionFixture, ABatchCompletesAtTheFrameAfterItsLastAnimationEnds) {
    auto other = compositor.CreateVisual();
    int completions = 0;
    // From here until End the batch gathers the animations started on any visual of this
    // compositor, as the two different visuals below show.
    auto batch = compositor.CreateScopedBatch(CompositionBatchTypes::Animation);
    visual->StartAnimation("Opacity", Ramp(0, 100ms));
    other->StartAnimation("Offset.Y", Ramp(50, 300ms));
    batch->Completed([&] { ++completions; });
    batch->End();
    auto outside = compositor.CreateVisual();
    outside->StartAnimation("Opacity", Ramp(0, 1000ms));  // started after End: not gathered

    // The first animation ended at 100 ms, but the second runs until 300, so the batch must still
    // wait.
    clock->Advance(150ms);
    EXPECT_EQ(completions, 0);
    // Reaches 300 ms exactly, and the handler runs within this very call.
    clock->Advance(150ms);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(other->Offset().Y, 50);
    // The animation started outside also ends in this span and must not bring a second completion.
    clock->Advance(1000ms);
    EXPECT_EQ(completions, 1);  // once only
    // A batch can be ended once; the second call is an error even after it has completed.
    EXPECT_THROW(batch->End(), InvalidOperationException);
}

TEST_F(ExpressionFixture, StoppedOrReplacedAnimationsCountAsEnded) {
    std::vector<std::string> order;
    auto first = compositor.CreateScopedBatch(CompositionBatchTypes::Animation);
    visual->StartAnimation("Offset.Y", Ramp(50, 200ms));
    first->Completed([&] { order.push_back("first"); });
    first->End();
    auto second = compositor.CreateScopedBatch(CompositionBatchTypes::Animation);
    // The first batch now has nothing left running, but its handler is not called from here; it
    // waits for the next frame.
    visual->StartAnimation("Offset.Y", Ramp(-50, 200ms));  // replaces the first batch's animation
    second->Completed([&] {
        order.push_back("second");
        // A handler may start animations and batches of its own.
        auto third = compositor.CreateScopedBatch(CompositionBatchTypes::Animation);
        visual->StartAnimation("Opacity", Ramp(0, 100ms));
        third->Completed([&] { order.push_back("third"); });
        third->End();
    });
    second->End();
    clock->Advance(10ms);
    // Only 10 of the 200 ms have passed, so "first" can be here only because its animation was
    // replaced.
    EXPECT_EQ(order, (std::vector<std::string>{"first"}));
    visual->Offset({0, 0, 0});  // stops the second's animation
    // Completes the second batch, whose handler starts the third one's fade during this frame.
    // That is why 100 ms more are needed before "third" appears.
    clock->Advance(10ms);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
    clock->Advance(100ms);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(ExpressionFixture, ABatchWithoutAnimationsCompletesAtTheNextFrame) {
    bool completed = false;
    auto batch = compositor.CreateScopedBatch(CompositionBatchTypes::Animation);
    batch->Completed([&] { completed = true; });
    EXPECT_TRUE(batch->IsActive());
    // Ending an empty batch does not call the handler at once. Callers can rely on it always
    // coming with a frame, whether or not anything was animated.
    batch->End();
    EXPECT_FALSE(completed);
    clock->Advance(16ms);
    EXPECT_TRUE(completed);
    // A batch has to be told what to gather; the empty choice is refused when it is created.
    EXPECT_THROW(compositor.CreateScopedBatch(CompositionBatchTypes::None), ArgumentException);
}

TEST_F(ExpressionFixture, PropertySetReadsByKind) {
    scrolling->InsertScalar("Progress", 0.5f);
    float scalar = 0;
    Vector3 vector;
    // Stored as "Progress": names in a set are found in any letter case.
    EXPECT_EQ(scrolling->TryGetScalar("progress", scalar), CompositionGetValueStatus::Succeeded);
    EXPECT_FLOAT_EQ(scalar, 0.5f);
    // A name that exists with another kind is told apart from a name that does not exist, and
    // neither case throws.
    EXPECT_EQ(scrolling->TryGetVector3("Progress", vector), CompositionGetValueStatus::TypeMismatch);
    EXPECT_EQ(scrolling->TryGetScalar("Translation", scalar), CompositionGetValueStatus::TypeMismatch);
    EXPECT_EQ(scrolling->TryGetScalar("Nothing", scalar), CompositionGetValueStatus::NotFound);
    // Unlike a failed read, an insert without a name is an error.
    EXPECT_THROW(scrolling->InsertScalar("", 1), ArgumentException);
}

}  // namespace
