// SPDX-License-Identifier: GPL-3.0-or-later
// bench_modbus_tcp [ROUNDS]: a read of four holding registers from a Modbus
// TCP server on the loopback address, qelmor's exchange (the fast read, as
// the console and qelmor-cli --fast use it) against libmodbus's own
// modbus_read_registers, both clients connected to the same libmodbus server
// and taking turns round by round (ratio ours / libmodbus).

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "codec/utf8.h"
#include "serial/serial_port.h"

namespace {

using Steady = std::chrono::steady_clock;

// libmodbus's server, every client served in turn from one select loop.
class LibmodbusServer {
 public:
  // Port 0 lets the system choose a free loopback port, which getsockname reads back into `port`
  // for the clients; the map holds 100 holding registers, each set to its own index, so a read of
  // four from address 0 returns 0 to 3; the thread starts last, once the listener and map exist.
  LibmodbusServer() {
    ctx = modbus_new_tcp("127.0.0.1", 0);
    map = modbus_mapping_new(0, 0, 100, 0);
    for (int i = 0; i < 100; ++i) map->tab_registers[i] = static_cast<uint16_t>(i);
    listener = modbus_tcp_listen(ctx, 4);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    thread = std::thread([this] { Serve(); });
  }
  // stop is set and the thread joined before the listener, map and context are freed, since Serve
  // uses all three; the join waits at most about one 50 ms select slice.
  ~LibmodbusServer() {
    stop = true;
    thread.join();
    close(listener);
    modbus_mapping_free(map);
    modbus_free(ctx);
  }
  uint16_t port = 0;

 private:
  void Serve() {
    std::vector<int> clients;
    while (!stop) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(listener, &ready);
      int top = listener;
      for (int c : clients) {
        FD_SET(c, &ready);
        top = std::max(top, c);
      }
      // The 50 ms slice makes the loop look at stop at least that often; a time-out or a select
      // error just starts the next pass.
      timeval slice{0, 50000};
      if (select(top + 1, &ready, nullptr, nullptr, &slice) <= 0) continue;
      if (FD_ISSET(listener, &ready)) {
        int s = listener;
        const int client = modbus_tcp_accept(ctx, &s);
        if (client >= 0) clients.push_back(client);
      }
      for (auto it = clients.begin(); it != clients.end();) {
        if (!FD_ISSET(*it, &ready)) {
          ++it;
          continue;
        }
        // One context serves every client, so it is pointed at this client's socket before the
        // receive, and the reply goes back on that same socket.
        modbus_set_socket(ctx, *it);
        uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        const int n = modbus_receive(ctx, query);
        if (n > 0) modbus_reply(ctx, query, n, map);
        // A negative receive means the client left or failed: its socket is closed and erase
        // returns the next iterator; a receive of 0 keeps the client without a reply.
        if (n < 0) {
          close(*it);
          it = clients.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (int c : clients) close(c);
  }

  modbus_t* ctx = nullptr;
  modbus_mapping_t* map = nullptr;
  int listener = -1;
  std::atomic<bool> stop{false};
  std::thread thread;
};

double Ms(Steady::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Sorts a copy and takes the upper middle value, e.g. index 2 of four values; the vector must not
// be empty, which the minimum of 10 rounds ensures.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  LibmodbusServer server;
  const std::string url = "modbus-tcp://127.0.0.1:" + std::to_string(server.port);

  qelmor::SerialPort ours;
  ours.fast_read = true;
  // The URL is registered in the port list so Open can find it by that name.
  ours.ports.AddPort(qelmor::FromUtf8(url), qelmor::FromUtf8(url));
  if (!ours.Open(qelmor::FromUtf8(url), qelmor::EightNoneOne(9600))) {
    std::fprintf(stderr, "cannot open %s: %s\n", url.c_str(), ours.last_open_detail().c_str());
    return 1;
  }
  modbus_t* theirs = modbus_new_tcp("127.0.0.1", server.port);
  if (modbus_connect(theirs) != 0) {
    std::fprintf(stderr, "libmodbus cannot connect\n");
    return 1;
  }
  modbus_set_slave(theirs, 1);

  const auto our_read = [&ours] {
    std::u16string reply;
    // Each byte appears in the reply text as three characters, like the request; 17 bytes is a TCP
    // reply of the 7-byte header, function, byte count and 8 register bytes.
    return ours.SendHex(u"01 03 00 00 00 04", reply) == qelmor::HexResult::kWritten && reply.size() == 3 * 17;
  };
  const auto their_read = [theirs] {
    uint16_t registers[4];
    return modbus_read_registers(theirs, 0, 4, registers) == 4;
  };
  std::vector<double> our_ms, their_ms;
  // Both clients read once in every round, so both see the same load; the 20 rounds below zero are
  // run but skipped at the continue.
  for (int i = -20; i < rounds; ++i) {  // 20 warm-up rounds
    auto start = Steady::now();
    if (!our_read()) {
      std::fprintf(stderr, "qelmor's read failed\n");
      return 1;
    }
    const double ours_took = Ms(Steady::now() - start);
    start = Steady::now();
    if (!their_read()) {
      std::fprintf(stderr, "libmodbus's read failed\n");
      return 1;
    }
    const double theirs_took = Ms(Steady::now() - start);
    if (i < 0) continue;
    our_ms.push_back(ours_took);
    their_ms.push_back(theirs_took);
  }
  modbus_close(theirs);
  modbus_free(theirs);
  ours.Close();

  const double our_median = Median(our_ms);
  const double their_median = Median(their_ms);
  std::printf("Modbus TCP read of 4 registers on loopback, %d rounds, medians\n", rounds);
  std::printf("  qelmor (fast read)       %.4f ms\n", our_median);
  std::printf("  libmodbus read_registers %.4f ms\n", their_median);
  // A ratio of medians, so single slow rounds on either side do not move it.
  std::printf("Modbus TCP read / libmodbus's own (target <= 1.5): %.2f\n",
              our_median / their_median);
  return 0;
}
