/*
 * Checks RelayCommand, which wraps an action and an optional predicate as an ICommand. The tests
 * cover running with and without the predicate, the change event, and the refusal of an empty
 * action.
 */
#include <any>

#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/mvvm/RelayCommand.h"

namespace {

using namespace Platform::Mvvm;

TEST(RelayCommandTest, WithoutPredicateAlwaysExecutes) {
    int runs = 0;
    RelayCommand command([&] { ++runs; });
    ICommand& asCommand = command;
    EXPECT_TRUE(asCommand.CanExecute({}));
    asCommand.Execute({});
    // The parameter is accepted and has no effect on an action that takes none.
    asCommand.Execute(std::any(42));
    EXPECT_EQ(runs, 2);
}

TEST(RelayCommandTest, PredicateGatesExecutionAndChangesAreReported) {
    int runs = 0;
    bool enabled = false;
    RelayCommand command([&] { ++runs; }, [&] { return enabled; });
    int changes = 0;
    ICommand* sender = nullptr;
    command.CanExecuteChanged([&](ICommand& s) {
        ++changes;
        sender = &s;
    });
    // Execute asks the predicate itself, so a caller that skips CanExecute still runs nothing.
    command.Execute({});
    EXPECT_EQ(runs, 0);
    enabled = true;
    // Changing the flag alone raises no event; the owner has to announce it, hence exactly one
    // change below.
    command.RaiseCanExecuteChanged();
    EXPECT_TRUE(command.CanExecute({}));
    command.Execute({});
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sender, &command);
}

TEST(RelayCommandTest, EmptyActionIsRefused) {
    try {
        RelayCommand command{std::function<void()>{}};
        FAIL() << "no error";
    } catch (const Platform::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "execute");
    }
}

}  // namespace
