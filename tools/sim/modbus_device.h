// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Modbus RTU slave with four tables of kTableSize entries each:
//   coils               on at odd addresses
//   discrete inputs     on at multiples of 3
//   holding registers   register i holds i
//   input registers     register i holds 0x8000 + i
// It serves function codes 1, 2, 3, 4, 5, 6, 15 and 16, and says who it is:
// 17 (report server id: its slave id, running, "qelmor-sim") and 43/14 (read
// device identification, basic: "qelmor", "qelmor-sim", "1.0"). A frame with a bad
// CRC, for another slave, or with a function code of 0x80 or above gets no
// reply; slave 0 (broadcast) writes without a reply. Exceptions: 01 unknown
// function, 02 address range outside the table, 03 bad quantity, value, byte
// count or frame length. In sequence mode reads of registers return the
// sequence number (low 16 bits) in every register.

#include <cstdint>
#include <vector>

#include "sim/simulated_device.h"

namespace qelmor::sim {

class ModbusDevice : public SimulatedDevice {
 public:
  static constexpr std::size_t kTableSize = 10000;

  explicit ModbusDevice(uint8_t slave_id);

  uint8_t slave_id() const;
  void set_slave_id(uint8_t slave_id);

  // Addresses at or beyond kTableSize read as 0 / false and are not written.
  bool coil(std::size_t address) const;
  void set_coil(std::size_t address, bool on);
  bool discrete_input(std::size_t address) const;
  void set_discrete_input(std::size_t address, bool on);
  uint16_t holding_register(std::size_t address) const;
  void set_holding_register(std::size_t address, uint16_t value);
  uint16_t input_register(std::size_t address) const;
  void set_input_register(std::size_t address, uint16_t value);

 protected:
  std::optional<std::vector<uint8_t>> Answer(const Frame& frame,
                                             std::optional<uint32_t> sequence) override;

 private:
  std::vector<uint8_t> ReadBits(const std::vector<uint8_t>& request,
                                const std::vector<uint8_t>& table) const;
  std::vector<uint8_t> ReadRegisters(const std::vector<uint8_t>& request,
                                     const std::vector<uint16_t>& table,
                                     std::optional<uint32_t> sequence) const;
  std::vector<uint8_t> WriteSingleCoil(const std::vector<uint8_t>& request);
  std::vector<uint8_t> WriteSingleRegister(const std::vector<uint8_t>& request);
  std::vector<uint8_t> WriteMultipleCoils(const std::vector<uint8_t>& request);
  std::vector<uint8_t> WriteMultipleRegisters(const std::vector<uint8_t>& request);
  std::vector<uint8_t> ReportServerId(const std::vector<uint8_t>& request) const;
  std::vector<uint8_t> ReadDeviceId(const std::vector<uint8_t>& request) const;

  uint8_t slave_id_;
  std::vector<uint8_t> coils_;
  std::vector<uint8_t> discrete_inputs_;
  std::vector<uint16_t> holding_registers_;
  std::vector<uint16_t> input_registers_;
};

}  // namespace qelmor::sim
