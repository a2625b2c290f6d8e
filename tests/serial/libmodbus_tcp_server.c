// SPDX-License-Identifier: GPL-3.0-or-later
// libmodbus's own Modbus TCP server on 127.0.0.1:PORT, one client at a time:
// holding register i holds i, input register i 0x8000 + i (0-99).
// Usage: libmodbus_tcp_server PORT

#include <modbus.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  modbus_t* ctx = modbus_new_tcp("127.0.0.1", atoi(argv[1]));
  modbus_mapping_t* map = modbus_mapping_new(100, 100, 100, 100);
  if (ctx == NULL || map == NULL) return 1;
  for (int i = 0; i < 100; ++i) {
    map->tab_registers[i] = (uint16_t)i;
    map->tab_input_registers[i] = (uint16_t)(0x8000 + i);
  }
  const int listener = modbus_tcp_listen(ctx, 1);
  if (listener < 0) return 1;
  int server = listener;
  for (;;) {
    const int client = modbus_tcp_accept(ctx, &server);
    if (client < 0) continue;
    for (;;) {
      uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
      const int n = modbus_receive(ctx, query);
      if (n > 0) {
        modbus_reply(ctx, query, n, map);
      } else if (n < 0) {
        break;  // the client went
      }
    }
    close(client);
  }
}
