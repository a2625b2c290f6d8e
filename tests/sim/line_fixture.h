// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A started line with a character module at 01 ("7017") and Modbus slave 1,
// and a raw client on its slave side. Proving silence adds a module at EE.

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "pty_client.h"
#include "sim/simulated_line.h"

namespace qelmor::sim::testing {

class LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(line_.is_open()) << line_.error().message();
    module_ = &line_.AddCharacterDevice(0x01);
    slave_ = &line_.AddModbusDevice(1);
    ASSERT_TRUE(line_.Start());
    client_ = std::make_unique<PtyClient>(line_.device_path());
    ASSERT_TRUE(client_->ok());
  }

  std::string Command(std::string_view command) {
    EXPECT_TRUE(client_->Write(std::string(command) + "\r"));
    return client_->ReadLine();
  }

  Bytes Request(const Bytes& frame, std::size_t reply_length) {
    EXPECT_TRUE(client_->Write(frame));
    return client_->Read(reply_length);
  }

  // Sends `request`, which must get no reply.
  void ExpectNoReply(const Bytes& request) {
    ASSERT_TRUE(client_->Write(request));
    ExpectNothingMore();
  }

  // Once the line has every byte sent so far and a gap has passed, a probe
  // goes out, and the probe's reply must be all that comes.
  void ExpectNothingMore() {
    ASSERT_TRUE(line_.WaitForReceived(client_->written(), milliseconds(3000)));
    std::this_thread::sleep_for(milliseconds(30));
    if (!probe_) probe_ = &line_.AddCharacterDevice(0xEE, "PROBE");
    EXPECT_EQ(Command("$EEM"), "!EEPROBE\r");
  }

  SimulatedLine line_;
  CharacterDevice* module_ = nullptr;
  ModbusDevice* slave_ = nullptr;
  CharacterDevice* probe_ = nullptr;
  std::unique_ptr<PtyClient> client_;
};

}  // namespace qelmor::sim::testing
