// SPDX-License-Identifier: GPL-3.0-or-later
// The job thread, and a port's exchanges on it cut short, over a simulated
// line with the system's clock.

#include "serial/job_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <type_traits>
#include <vector>

#include "pty_peer.h"
#include "serial/serial_port.h"
#include "sim/simulated_line.h"

namespace qelmor::testing {
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

TEST(JobThread, RunsJobsInOrderOffTheCallersThread) {
  JobThread worker;
  std::mutex mutex;
  std::vector<int> order;
  std::promise<std::thread::id> ran_on;
  for (int i = 0; i < 5; ++i) {
    worker.Post([&, i] {
      std::lock_guard lock(mutex);
      order.push_back(i);
      if (i == 4) ran_on.set_value(std::this_thread::get_id());
    });
  }
  EXPECT_NE(ran_on.get_future().get(), std::this_thread::get_id());
  worker.Stop();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  worker.Post([&] { order.push_back(99); });  // stopped: ignored
  EXPECT_EQ(order.size(), 5u);
}

TEST(JobThread, StopDropsTheJobsNotStarted) {
  JobThread worker;
  std::promise<void> started;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  int later = 0;
  worker.Post([&] {
    started.set_value();
    released.wait();
  });
  worker.Post([&] { ++later; });
  started.get_future().wait();
  std::thread stopper([&] { worker.Stop(); });
  std::this_thread::sleep_for(milliseconds(20));
  release.set_value();
  stopper.join();
  EXPECT_EQ(later, 0);
}

// The end the owner chose at construction decides the fate of the jobs
// waiting behind a running one.
TEST(JobThread, ItsEndKeepsToTheOwnersPolicy) {
  struct Case {
    const char* name;
    JobThread::EndPolicy end;
    bool release_before_stop;  // draining needs the running job to end
    int ran;
    size_t dropped;
  };
  const Case cases[] = {
      {"drop pending", JobThread::EndPolicy::DropPending(), false, 0, 3},
      {"drain", JobThread::EndPolicy::DrainFor(std::chrono::seconds(60)), true, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobThread worker(c.end);
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran{0};
    worker.Post([&] {
      started.set_value();
      released.wait();
    });
    for (int i = 0; i < 3; ++i) worker.Post([&] { ++ran; });
    started.get_future().wait();
    EXPECT_EQ(worker.waiting(), 3u);
    size_t dropped = 99;
    if (c.release_before_stop) {
      release.set_value();
      dropped = worker.Stop();
    } else {
      std::thread stopper([&] { dropped = worker.Stop(); });
      // Dropped before the running job is waited for.
      for (int spins = 0; worker.waiting() != 0 && spins < 30000; ++spins) {
        std::this_thread::sleep_for(milliseconds(1));
      }
      release.set_value();
      stopper.join();
    }
    EXPECT_EQ(dropped, c.dropped);
    EXPECT_EQ(ran.load(), c.ran);
    EXPECT_EQ(worker.Stop(), 0u);  // once only
  }
}

class CancelledExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line.is_open()) << line.error().message();
    line.AddCharacterDevice(0x01);
    line.AddModbusDevice(1);
    ASSERT_TRUE(line.Start());
    name = ListPty(port.ports, line.device_path());
    ASSERT_TRUE(port.Open(name, EightNoneOne(115200)));
  }

  // Runs `exchange` on the worker, closes the port once the request is on
  // the line, and returns how long Close took and the exchange's result.
  // `after` is how long the exchange has been waiting by then, at least.
  template <typename Exchange, typename Result = std::invoke_result_t<Exchange>>
  std::pair<Steady::duration, Result> CloseDuring(Exchange exchange, size_t request_bytes,
                                                  milliseconds after = milliseconds(0)) {
    std::promise<Result> result;
    port.worker().Post([&] { result.set_value(exchange()); });
    EXPECT_TRUE(line.WaitForReceived(request_bytes, std::chrono::seconds(5)));
    std::this_thread::sleep_for(after);
    const auto start = Steady::now();
    port.Close();
    const auto took = Steady::now() - start;
    return {took, result.get_future().get()};
  }

  sim::SimulatedLine line;
  SerialPort port;
  std::u16string name;
  std::u16string reply;
};

TEST_F(CancelledExchange, CloseCutsTheCharacterExchangesWaitsShort) {
  port.first_wait_ms = 3000;
  const auto [took, code] = CloseDuring([&] { return port.SendText(u"$01M", reply); }, 5);
  EXPECT_LT(took, milliseconds(500));  // of a 3 s wait
  EXPECT_EQ(code, TextResult::kNothingReceived);
  EXPECT_TRUE(reply.empty());
  EXPECT_TRUE(port.cancelled());
  EXPECT_FALSE(port.opened);

  // Open again: the token is clear and exchanges wait as before.
  ASSERT_TRUE(port.Open(name, EightNoneOne(115200)));
  EXPECT_FALSE(port.cancelled());
  port.first_wait_ms = 100;
  EXPECT_EQ(port.SendText(u"$01M", reply), TextResult::kReply);
}

TEST_F(CancelledExchange, CloseCutsThePollsShortToo) {
  // Polls of 1 s: the cut comes while polling, not in the first wait.
  port.first_wait_ms = 100;
  port.poll_interval_ms = 1000;
  const auto [took, code] =
      CloseDuring([&] { return port.SendText(u"$01M", reply); }, 5, milliseconds(300));
  EXPECT_LT(took, milliseconds(500));
  EXPECT_EQ(code, TextResult::kNothingReceived);
  EXPECT_TRUE(reply.empty());
}

TEST_F(CancelledExchange, CloseCutsTheHexExchangesWaitShort) {
  const std::u16string request = u"01 03 00 00 00 01 84 0a ";
  const auto [took, code] = CloseDuring([&] { return port.SendHex(request, reply); }, 8);
  EXPECT_LT(took, milliseconds(250));  // of its 300 ms
  EXPECT_EQ(code, HexResult::kWritten);
  EXPECT_TRUE(reply.empty());
}

TEST_F(CancelledExchange, DestroyingThePortEndsTheWorkerAtOnce) {
  auto owned = std::make_unique<SerialPort>();
  const std::u16string path = ListPty(owned->ports, line.device_path());
  port.Close();
  ASSERT_TRUE(owned->Open(path, EightNoneOne(115200)));
  owned->first_wait_ms = 3000;
  owned->worker().Post([&] { owned->SendText(u"$01M", reply); });
  ASSERT_TRUE(line.WaitForReceived(5, std::chrono::seconds(5)));
  const auto start = Steady::now();
  owned.reset();
  EXPECT_LT(Steady::now() - start, milliseconds(500));
  // Released: the device opens again.
  EXPECT_TRUE(port.Open(name, EightNoneOne(115200)));
}

}  // namespace
}  // namespace qelmor::testing
