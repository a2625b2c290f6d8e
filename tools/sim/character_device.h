// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An I/O module that speaks the character protocol. Its address AA is two
// upper-case hex digits in commands and replies; every reply ends with CR.
//   $AAM         -> !AA + module name
//   #AA          -> > + readings
//   $AA2         -> !AATTCCFF (type, baud code, data format)
//   %AANNTTCCFF  -> !NN, and the module takes address NN and the new settings
//   anything else for AA -> ?AA; commands for other addresses -> silence
// A command starts with $, #, %, @ or ~; its address is matched on the two
// characters after the first, in either letter case.

#include <cstdint>
#include <string>

#include "sim/simulated_device.h"

namespace qelmor::sim {

struct ModuleConfiguration {
  uint8_t type = 0x08;       // input range code
  uint8_t baud_code = 0x06;  // 9600 baud
  uint8_t format = 0x00;     // engineering units

  bool operator==(const ModuleConfiguration&) const = default;
};

class CharacterDevice : public SimulatedDevice {
 public:
  static constexpr const char* kDefaultModuleName = "7017";
  static constexpr const char* kDefaultReadings =
      "+01.234+05.678+09.012+03.456+07.890+02.345+06.789+00.123";

  explicit CharacterDevice(uint8_t address, std::string module_name = kDefaultModuleName);

  uint8_t address() const;
  void set_address(uint8_t address);
  std::string module_name() const;
  void set_module_name(std::string name);
  // The text after '>' in the reply to #AA.
  std::string readings() const;
  void set_readings(std::string readings);
  ModuleConfiguration configuration() const;
  void set_configuration(const ModuleConfiguration& configuration);

 protected:
  std::optional<std::vector<uint8_t>> Answer(const Frame& frame,
                                             std::optional<uint32_t> sequence) override;

 private:
  uint8_t address_;
  std::string module_name_;
  std::string readings_ = kDefaultReadings;
  ModuleConfiguration configuration_;
};

}  // namespace qelmor::sim
