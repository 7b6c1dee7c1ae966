// Program threads under the token: the 64-entry table, one thread at a time, waiting
// threads let the others run, per-thread state hooks, and the program's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/errors.h"
#include "runtime/value_stack.h"
#include "tests/ui/test_windows.h"
#include "ui/headless/driver.h"
#include "ui/threads.h"
#include "ui/window.h"

namespace kv {
namespace {

using testing::Child;
using testing::Frame;
using testing::Plain;

// A procedure that shows a plain window until it is closed.
void PlainProcedure() {
  // If the window does not open, the procedure returns at once and its thread ends.
  Window w;
  if (!w.Open(Plain())) return;
  while (w.Accept()) {
    // The only accepting control is OK (field 1). Posting CloseWindow makes the next Accept return
    // false, so one click closes the window and ends the thread.
    if (Event() == EVENT::Accepted) PostEvent(EVENT::CloseWindow);
  }
}

// The 64 started threads get numbers 1 to 64 in start order. RunningThreads also counts the first
// thread, giving 65, and the 65th Start returns -1.
TEST(ProgramThreads, The65thStartGivesMinusOneAndStartsNothing) {
  std::vector<int> numbers;
  int stack_default = 0, stack_given = 0;
  int extra = 0;
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    for (int i = 0; i < 64; ++i)
      numbers.push_back(Start(PlainProcedure, i == 1 ? 50000 : 0));
    stack_default = ThreadStackSize(numbers[0]);
    stack_given = ThreadStackSize(numbers[1]);
    while (frame.Accept()) {
      // Each choice of File > Open (field -1) tries one more Start, and `extra` keeps its result.
      if (Event() == EVENT::Accepted && Field() == -1) extra = Start(PlainProcedure, 0);
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(d.Windows().size(), 65u);
  EXPECT_EQ(RunningThreads(), 65);
  ASSERT_TRUE(d.ChooseMenu(d.Find("Test Frame"), -1));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_EQ(extra, -1);
  EXPECT_EQ(d.Windows().size(), 65u);  // nothing started

  // Closing one window frees its entry for the next START.
  int one = d.Windows().back().id;
  ASSERT_TRUE(d.Click(one, 1));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.ChooseMenu(d.Find("Test Frame"), -1));
  ASSERT_TRUE(d.WaitIdle());
  EXPECT_GE(extra, 1);
  EXPECT_LE(extra, 64);

  ASSERT_TRUE(d.CloseBox(d.Find("Test Frame")));
  ASSERT_TRUE(d.WaitEnd());
  std::vector<int> expected;
  for (int i = 1; i <= 64; ++i)
    expected.push_back(i);
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(stack_default, 20000);  // 0 is raised to the minimum
  EXPECT_EQ(stack_given, 50000);
  EXPECT_EQ(RunningThreads(), 0);
}

// Several threads pass a token of their own around by posting to each other; every
// handler checks that it is alone in program code.
TEST(ProgramThreads, NoTwoThreadsEverRunProgramCodeAtOnce) {
  constexpr int kThreads = 6;
  constexpr int kHops = 300;
  std::vector<int> numbers(kThreads);
  // `inside` counts loop bodies that are running at this moment, and `max_inside` keeps the
  // highest count seen.
  std::atomic<int> inside{0};
  std::atomic<int> max_inside{0};
  std::atomic<int> hops{0};
  std::vector<int> handled(kThreads, 0);

  auto worker = [&](int index) {
    return [&, index] {
      Window w;
      ASSERT_TRUE(w.Open(Plain()));
      while (w.Accept()) {
        // Each pass increments `inside` first and decrements it last, with yields in between. If
        // two threads ever ran program code together, `max_inside` would go above 1.
        int now = ++inside;
        if (now > max_inside) max_inside = now;
        // Plain's only field is 1, so a field above 1 can only come from a relay posting. The
        // field value is the hop counter, not a control.
        if (Event() == EVENT::Accepted && Field() > 1) {
          ++handled[index];
          // Hand over to the next thread; give the others every chance to run meanwhile.
          std::this_thread::yield();
          // Each relay starts at field 2 and forwards Field()+1 to the next thread in the ring,
          // stopping once it reaches kHops. That makes 299 handlings per relay, and `hops` counts
          // each one.
          if (Field() < kHops)
            PostEvent(EVENT::Accepted, Field() + 1, numbers[(index + 1) % kThreads]);
          ++hops;
        }
        std::this_thread::yield();
        --inside;
      }
    };
  };

  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    for (int i = 0; i < kThreads; ++i)
      numbers[i] = Start(worker(i), 0);
    while (frame.Accept()) {
      // The frame's loop body counts in `inside` as well, so overlap with the workers would also
      // show in `max_inside`.
      ++inside;
      if (Event() == EVENT::Accepted && Field() == -1) {
        // Two relays run at once.
        PostEvent(EVENT::Accepted, 2, numbers[0]);
        PostEvent(EVENT::Accepted, 2, numbers[3]);
      }
      std::this_thread::yield();
      --inside;
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.ChooseMenu(d.Find("Test Frame"), -1));
  ASSERT_TRUE(d.WaitIdle());
  // Two relays of 299 handlings each give 2 * (300 - 1) = 598.
  EXPECT_EQ(hops, 2 * (kHops - 1));
  EXPECT_EQ(max_inside, 1);
  for (int i = 0; i < kThreads; ++i)
    EXPECT_GT(handled[i], 0) << "thread " << i;
  ASSERT_TRUE(d.CloseBox(d.Find("Test Frame")));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(max_inside, 1);
}

TEST(ProgramThreads, AThreadInAMessageBoxOrWaitingForInputLetsTheOthersRun) {
  std::mutex mu;
  std::vector<std::string> log;
  auto note = [&](std::string s) {
    std::lock_guard lock(mu);
    log.push_back(std::move(s));
  };
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    Start([&] {
      Window w;
      ASSERT_TRUE(w.Open(Plain()));
      while (w.Accept()) {
        if (Event() == EVENT::Accepted) note("other thread ran");
        if (Event() == EVENT::CloseWindow) note("other thread closes");
      }
    });
    while (frame.Accept()) {
      if (Event() == EVENT::Accepted && Field() == -1) {
        // The '|' separator splits the text into the box's two lines, and No is the default
        // button.
        int answer = Message("Keep going?|Really?", "Question", ICON::Question,
                             BUTTON::Yes | BUTTON::No, BUTTON::No);
        note("answer " + std::to_string(answer));
      }
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  int frame = d.Find("Test Frame");
  ASSERT_TRUE(d.ChooseMenu(frame, -1));
  std::optional<Request> box = d.WaitForRequest();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->caption, "Question");
  EXPECT_EQ(box->lines, (std::vector<std::string>{"Keep going?", "Really?"}));
  EXPECT_EQ(box->default_button, BUTTON::No);
  // The driver reaches idle while the frame's thread is still waiting in Message, so that wait
  // does not stop the other threads.
  ASSERT_TRUE(d.WaitIdle());  // idle with the box up
  // This click is handled by the other thread while the box is still open. That is why "other
  // thread ran" is logged before the answer.
  ASSERT_TRUE(d.Click(d.Find("Plain"), 1));
  ASSERT_TRUE(d.WaitIdle());
  // Cancel is not among the box's Yes and No buttons, so the answer is refused and the box stays
  // up.
  EXPECT_FALSE(d.AnswerMessage(BUTTON::Cancel));  // not one of its buttons
  ASSERT_TRUE(d.AnswerMessage(BUTTON::Yes));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.CloseBox(frame));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(log, (std::vector<std::string>{"other thread ran", "answer 2", "other thread closes"}));
}

TEST(ProgramThreads, HooksBracketEveryStretchOfProgramCode) {
  // A per-thread slot kept in a global, swapped in and out by the hooks: the pattern
  // later layers use for state that is not thread_local.
  static std::atomic<int> g_current{-1};
  // The hooks are capture-free lambdas, so their state lives in statics. The statics are reset
  // here so that repeated runs start from the same values.
  static std::atomic<int> g_starts{0}, g_ends{0}, g_bad{0};
  g_current = -1;
  g_starts = g_ends = g_bad = 0;
  // on_acquire expects that no thread holds the slot, and on_release expects to find its own
  // thread there. Either mismatch adds to g_bad.
  int id = AddThreadHooks({
      .on_start = [](int) { ++g_starts; },
      .on_end = [](int) { ++g_ends; },
      .on_acquire =
          [](int thread) {
            if (g_current != -1) ++g_bad;
            g_current = thread;
          },
      .on_release =
          [](int thread) {
            if (g_current != thread) ++g_bad;
            g_current = -1;
          },
  });
  // While program code runs, the slot must hold the thread that is running it.
  auto check = [] {
    if (g_current != ThreadNumber()) ++g_bad;
  };
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    for (int i = 0; i < 3; ++i) {
      Start([&] {
        Window w;
        ASSERT_TRUE(w.Open(Plain()));
        while (w.Accept()) {
          check();
          // The Message wait releases the token and takes it back, so the check() after it shows
          // that on_acquire restored this thread's slot.
          if (Event() == EVENT::Accepted) Message("hello");
          check();
        }
      });
    }
    while (frame.Accept())
      check();
  });
  ASSERT_TRUE(d.WaitIdle());
  for (const WindowSnapshot& w : d.Windows()) {
    if (w.caption == "Plain") {
      // The Ok answer is queued before the click, so each box is answered as soon as it appears.
      d.ScriptMessage(BUTTON::Ok);
      ASSERT_TRUE(d.Click(w.id, 1));
    }
  }
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.CloseBox(d.Find("Test Frame")));
  ASSERT_TRUE(d.WaitEnd());
  RemoveThreadHooks(id);
  // The count of 4 is the frame's thread plus the three started threads.
  EXPECT_EQ(g_starts, 4);
  EXPECT_EQ(g_ends, 4);
  EXPECT_EQ(g_bad, 0);
  EXPECT_EQ(g_current, -1);
}

TEST(ProgramThreads, EachThreadKeepsItsOwnValueStackAndEventRecord) {
  std::vector<std::string> got;
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    Start([&] {
      Window w;
      ASSERT_TRUE(w.Open(Plain()));
      while (w.Accept()) {
        if (Event() == EVENT::Accepted) {
          PushString("other");
          // A depth of 1 shows that the "mine" pushed on the frame's thread is not on this
          // thread's stack.
          got.push_back("other depth " + std::to_string(ValueStackDepth()));
          got.push_back(PopString());
        }
      }
    });
    // "mine" stays on the frame thread's stack through the other thread's push and pop, and the
    // frame's Accepted pops it later.
    PushString("mine");
    while (frame.Accept()) {
      if (Event() == EVENT::Accepted) {
        got.push_back("frame field " + std::to_string(Field()));
        got.push_back(PopString());
      }
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.Click(d.Find("Plain"), 1));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.ChooseMenu(d.Find("Test Frame"), -1));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.CloseBox(d.Find("Test Frame")));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(got, (std::vector<std::string>{"other depth 1", "other", "frame field -1", "mine"}));
}

TEST(ProgramThreads, ProgramEndClosesEveryWindowAndWaitsForEveryThread) {
  std::mutex mu;
  std::vector<std::string> log;
  auto note = [&](std::string s) {
    std::lock_guard lock(mu);
    log.push_back(std::move(s));
  };
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    for (int i = 0; i < 3; ++i) {
      Start([&, i] {
        Window w;
        ASSERT_TRUE(w.Open(Child()));
        while (w.Accept()) {
          if (Event() == EVENT::Accepted && Field() == 2) {
            // A modal form on the same thread, still open when the program ends.
            Window form;
            ASSERT_TRUE(form.Open(Plain()));
            while (form.Accept()) {
            }
            note("form " + std::to_string(i) + " closed");
          }
        }
        note("child " + std::to_string(i) + " ended");
      });
    }
    while (frame.Accept()) {
    }
    note("frame ended");
  });
  ASSERT_TRUE(d.WaitIdle());
  std::vector<WindowSnapshot> windows = d.Windows();
  ASSERT_EQ(windows.size(), 4u);
  ASSERT_TRUE(d.Click(windows[2].id, 2));  // the second child opens its form
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_EQ(d.Windows().size(), 5u);
  // File > Exit has the close action and ends the frame's loop. The program's end then closes the
  // children and the open form, and waits for their threads.
  ASSERT_TRUE(d.ChooseMenu(d.Find("Test Frame"), {"File", "Exit"}));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_TRUE(d.Windows().empty());
  EXPECT_EQ(RunningThreads(), 0);
  // The five entries are the frame, three children and the one form.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0], "frame ended");
  // The form closes before its own child's loop ends.
  auto at = [&](const std::string& s) {
    // at() returns 5, the log's size, for a line that was never logged. That is how the loop below
    // finds the one child whose form opened.
    return std::find(log.begin(), log.end(), s) - log.begin();
  };
  int with_form = -1;
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(at("child " + std::to_string(i) + " ended"), 5);
    if (at("form " + std::to_string(i) + " closed") < 5) with_form = i;
  }
  ASSERT_GE(with_form, 0);
  EXPECT_LT(at("form " + std::to_string(with_form) + " closed"),
            at("child " + std::to_string(with_form) + " ended"));
}

TEST(ProgramThreads, StartedThreadInheritsTheKeyCodeThatStartedIt) {
  int inherited = -1;
  Driver d;
  d.Start([&] {
    Window frame;
    ASSERT_TRUE(frame.Open(Frame()));
    // Alert makes MouseRight an alert key, so pressing it gives EVENT::AlertKey.
    frame.Alert(KEY::MouseRight);
    while (frame.Accept()) {
      // The new thread reads KeyCode() straight away and gets the key that was current on the
      // thread that started it.
      if (Event() == EVENT::AlertKey) Start([&] { inherited = KeyCode(); });
    }
  });
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.Key(d.Find("Test Frame"), KEY::MouseRight));
  ASSERT_TRUE(d.WaitIdle());
  ASSERT_TRUE(d.CloseBox(d.Find("Test Frame")));
  ASSERT_TRUE(d.WaitEnd());
  EXPECT_EQ(inherited, KEY::MouseRight);
}

}  // namespace
}  // namespace kv
