// The owners of what GLib hands out: references, connections and main
// loop callbacks go when their holders go, and never reach what is gone.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/g_connection.h"
#include "base/g_ref.h"
#include "base/g_unique.h"
#include "base/signal.h"
#include "tests/support/main_loop.h"

namespace tarvenna::testing {
namespace {

// An object that says when it is finalised.
struct Watched {
  GObject* object = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  bool gone = false;
  Watched() {
    // The notice carries this object's address, so a Watched must stay where it is and outlive its
    // GObject. It owns no reference itself: the one from g_object_new is for the test to take over
    // or drop.
    g_object_weak_ref(object, [](gpointer self, GObject*) { static_cast<Watched*>(self)->gone = true; }, this);
  }
};

TEST(GRef, HoldsOneReferenceAndGivesItBack) {
  Watched watched;
  {
    auto held = base::GRef<GObject>::Adopt(watched.object);
    auto copy = held;
    auto moved = std::move(copy);
    EXPECT_EQ(moved.get(), watched.object);
    EXPECT_FALSE(copy);
    // Adopt took over the creation reference (1), the copy added one (2), and the move passed that
    // one on without adding a third.
    EXPECT_EQ(watched.object->ref_count, 2u);
  }
  EXPECT_TRUE(watched.gone);
}

TEST(GRef, SharesAndSinksFloatingReferences) {
  Watched watched;
  // Share adds its own reference beside the creator's, 1 + 1 = 2, so the creator's still has to be
  // dropped by hand below.
  auto shared = base::GRef<GObject>::Share(watched.object);
  EXPECT_EQ(watched.object->ref_count, 2u);
  g_object_unref(watched.object);

  GObject* floating = G_OBJECT(g_object_new(G_TYPE_INITIALLY_UNOWNED, nullptr));
  // A new GInitiallyUnowned has a count of 1 that nobody owns yet. Sinking claims that reference
  // instead of adding one, so the count stays 1.
  auto sunk = base::GRef<GObject>::Sink(floating);
  EXPECT_FALSE(g_object_is_floating(floating));
  EXPECT_EQ(floating->ref_count, 1u);
}

TEST(GUnique, FreesWithTheRightFunction) {
  base::GUnique<char> text(g_strdup("文本"));
  EXPECT_STREQ(text.get(), "文本");
  base::GErrorOut error;
  EXPECT_FALSE(error) << "an error holder that was never given one says it holds one";
  EXPECT_EQ(error.get(), nullptr);
  char* contents = nullptr;
  // On failure GLib leaves contents null, so there is nothing to free here.
  EXPECT_FALSE(g_file_get_contents("/nonexistent/at/all", &contents, nullptr, error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, G_FILE_ERROR);
}

void Count(GSimpleAction*, GVariant*, gpointer count) { ++*static_cast<int*>(count); }

TEST(SignalConnection, HearsUntilItGoes) {
  auto action = base::GRef<GSimpleAction>::Adopt(g_simple_action_new("act", nullptr));
  int heard = 0;
  {
    base::SignalConnection connection(action.get(), "activate", G_CALLBACK(Count), &heard);
    g_action_activate(G_ACTION(action.get()), nullptr);
    // The handler moves along with the connection: the activation before and the one after are
    // both counted, making 2, and the third falls outside the block.
    base::SignalConnection moved = std::move(connection);
    EXPECT_FALSE(connection.Connected());
    g_action_activate(G_ACTION(action.get()), nullptr);
  }
  g_action_activate(G_ACTION(action.get()), nullptr);
  EXPECT_EQ(heard, 2);
}

TEST(SignalConnection, OutlivesItsInstance) {
  auto action = base::GRef<GSimpleAction>::Adopt(g_simple_action_new("act", nullptr));
  int heard = 0;
  base::SignalConnection connection(action.get(), "activate", G_CALLBACK(Count), &heard);
  // This drops the only reference, so the action dies while the connection still exists.
  action.reset();
  EXPECT_FALSE(connection.Connected());
  connection.Disconnect();  // nothing left to disconnect, and no critical
}

TEST(MainLoopCallback, RunsOnceOrAsOftenAsItAsks) {
  int once = 0, thrice = 0;
  base::MainLoopCallback first, second;
  // The comma counts the run, then returns false, which ends it; the second callback returns true
  // at 1 and 2 and false at 3.
  first.After(std::chrono::milliseconds(1), [&] { return ++once, false; });
  second.After(std::chrono::milliseconds(1), [&] { return ++thrice < 3; });
  EXPECT_TRUE(RunUntil([&] { return once == 1 && thrice == 3; }));
  EXPECT_FALSE(first.Pending());
  EXPECT_FALSE(second.Pending());
  // Leaves time for a surplus run to show up in the counts.
  RunFor(std::chrono::milliseconds(20));
  EXPECT_EQ(once, 1);
  EXPECT_EQ(thrice, 3);
}

TEST(MainLoopCallback, NeverRunsOnceItsHolderHasGone) {
  bool ran = false;
  {
    base::MainLoopCallback callback;
    callback.WhenIdle([&] { return ran = true, false; });
  }
  RunFor(std::chrono::milliseconds(20));
  EXPECT_FALSE(ran);
}

TEST(MainLoopCallback, MayDestroyOrRearmItsHolder) {
  auto* holder = new base::MainLoopCallback;
  bool destroyed = false;
  holder->WhenIdle([&] {
    // The lambda still reaches destroyed through its captures after this, so the running function
    // has to outlive its holder.
    delete holder;
    destroyed = true;
    return true;  // asks to run again, but its holder has gone
  });
  EXPECT_TRUE(RunUntil([&] { return destroyed; }));

  base::MainLoopCallback rearmed;
  int runs = 0;
  std::function<bool()> again = [&] {
    // Armed anew from inside its own run: the false returned next must end only the present run,
    // not the new one. Runs 1 and 2 rearm, run 3 does not.
    if (++runs < 3) rearmed.WhenIdle(again);
    return false;
  };
  rearmed.WhenIdle(again);
  EXPECT_TRUE(RunUntil([&] { return runs == 3 && !rearmed.Pending(); }));
}

TEST(Signal, CallsHandlersInOrderUntilDisconnected) {
  base::Signal<void(int)> changed;
  std::vector<std::string> heard;
  base::Connection a = changed.Connect([&](int n) { heard.push_back("a" + std::to_string(n)); });
  base::Connection b;
  b = changed.Connect([&](int n) {
    heard.push_back("b" + std::to_string(n));
    a.Disconnect();  // during the raise: a, already heard, hears no more
  });
  // The returned Connection is dropped at once, yet c is heard to the end: only a ScopedConnection
  // disconnects on going.
  changed.Connect([&](int n) { heard.push_back("c" + std::to_string(n)); });
  changed(1);
  changed(2);
  {
    base::ScopedConnection scoped = changed.Connect([&](int n) { heard.push_back("d" + std::to_string(n)); });
    changed(3);
  }
  changed(4);
  // Removing a during the first raise does not make it skip c, and b's repeated Disconnect in
  // later raises does nothing. d lives for the third raise alone.
  EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "c1", "b2", "c2", "b3", "c3", "d3", "b4", "c4"}));
  EXPECT_TRUE(b.Connected());
  EXPECT_FALSE(a.Connected());
}

TEST(Signal, AnOwnerDestroyedByAHandlerCallsNoMore) {
  auto* owner = new base::Signal<void()>;
  int later = 0;
  // Connected first, so it runs first: the raise must then stop without touching the deleted
  // signal or reaching the second handler.
  owner->Connect([&] { delete owner; });
  owner->Connect([&] { ++later; });
  (*owner)();
  EXPECT_EQ(later, 0);
}

}  // namespace
}  // namespace tarvenna::testing
