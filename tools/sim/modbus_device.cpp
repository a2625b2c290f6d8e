// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/modbus_device.h"

#include <string>

#include "sim/crc16.h"

namespace qelmor::sim {
namespace {

// Modbus exception codes, sent back in a reply whose function code has its top bit set.
constexpr uint8_t kIllegalFunction = 0x01;
constexpr uint8_t kIllegalAddress = 0x02;
constexpr uint8_t kIllegalValue = 0x03;

// Function codes for report server id (17) and encapsulated interface (43). For 43, MEI type 14
// selects read device identification.
constexpr uint8_t kReportServerId = 0x11;
constexpr uint8_t kEncapsulatedInterface = 0x2B;
constexpr uint8_t kReadDeviceId = 0x0E;
// Run indicator byte sent in the report server id reply.
constexpr uint8_t kRunning = 0xFF;
// Basic identification: vendor, product code, revision (objects 0-2), which
// may be read as a stream or one at a time.
constexpr uint8_t kBasicConformity = 0x81;
// Object i of the identification is kIdentity[i], and kIdentityObjects must match the number of
// entries. Report server id uses entry 1 as its name.
const char* const kIdentity[] = {"qelmor", "qelmor-sim", "1.0"};
constexpr uint8_t kIdentityObjects = 3;

// Reads a big-endian 16-bit field: bytes 0x27 0x10 give 10000.
uint16_t Word(const std::vector<uint8_t>& frame, std::size_t at) {
  return static_cast<uint16_t>(frame[at] << 8 | frame[at + 1]);
}

void PutWord(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// Reply of address, function with 0x80 set, and exception code, plus CRC: five bytes. A request
// for function 3 from slave 1 gives 01 83 code CRC.
std::vector<uint8_t> Exception(const std::vector<uint8_t>& request, uint8_t code) {
  std::vector<uint8_t> out{request[0], static_cast<uint8_t>(request[1] | 0x80), code};
  AppendModbusCrc(out);
  return out;
}

// The first 6 bytes of the request with a fresh CRC: the reply to 5, 6, 15 and 16.
std::vector<uint8_t> Echo(const std::vector<uint8_t>& request) {
  // These functions' replies repeat address, function, start and value or quantity, so the first 6
  // bytes of any accepted request fit. The reply is 8 bytes with CRC.
  std::vector<uint8_t> out(request.begin(), request.begin() + 6);
  AppendModbusCrc(out);
  return out;
}

// address and count stay below 65536, so their sum in size_t cannot wrap.
bool InTable(std::size_t address, std::size_t count) {
  return address + count <= ModbusDevice::kTableSize;
}

}  // namespace

ModbusDevice::ModbusDevice(uint8_t slave_id)
    : slave_id_(slave_id),
      coils_(kTableSize),
      discrete_inputs_(kTableSize),
      holding_registers_(kTableSize),
      input_registers_(kTableSize) {
  // Start pattern the help text describes: odd coils on, discrete inputs on at multiples of 3,
  // holding register i holds i, input register i holds 0x8000 + i.
  for (std::size_t i = 0; i < kTableSize; ++i) {
    coils_[i] = i % 2 == 1;
    discrete_inputs_[i] = i % 3 == 0;
    holding_registers_[i] = static_cast<uint16_t>(i);
    input_registers_[i] = static_cast<uint16_t>(0x8000 + i);
  }
}

uint8_t ModbusDevice::slave_id() const {
  std::lock_guard lock(mutex_);
  return slave_id_;
}

void ModbusDevice::set_slave_id(uint8_t slave_id) {
  std::lock_guard lock(mutex_);
  slave_id_ = slave_id;
}

bool ModbusDevice::coil(std::size_t address) const {
  std::lock_guard lock(mutex_);
  return address < kTableSize && coils_[address];
}

void ModbusDevice::set_coil(std::size_t address, bool on) {
  std::lock_guard lock(mutex_);
  if (address < kTableSize) coils_[address] = on;
}

bool ModbusDevice::discrete_input(std::size_t address) const {
  std::lock_guard lock(mutex_);
  return address < kTableSize && discrete_inputs_[address];
}

void ModbusDevice::set_discrete_input(std::size_t address, bool on) {
  std::lock_guard lock(mutex_);
  if (address < kTableSize) discrete_inputs_[address] = on;
}

uint16_t ModbusDevice::holding_register(std::size_t address) const {
  std::lock_guard lock(mutex_);
  return address < kTableSize ? holding_registers_[address] : 0;
}

void ModbusDevice::set_holding_register(std::size_t address, uint16_t value) {
  std::lock_guard lock(mutex_);
  if (address < kTableSize) holding_registers_[address] = value;
}

uint16_t ModbusDevice::input_register(std::size_t address) const {
  std::lock_guard lock(mutex_);
  return address < kTableSize ? input_registers_[address] : 0;
}

void ModbusDevice::set_input_register(std::size_t address, uint16_t value) {
  std::lock_guard lock(mutex_);
  if (address < kTableSize) input_registers_[address] = value;
}

// A non-RTU frame, a bad CRC or a request for another slave gives nullopt, meaning no reply. Given
// a `sequence`, reads of registers answer that number instead of the table values.
std::optional<std::vector<uint8_t>> ModbusDevice::Answer(const Frame& frame,
                                                         std::optional<uint32_t> sequence) {
  if (frame.kind != Frame::Kind::kRtu) return std::nullopt;
  const std::vector<uint8_t>& request = frame.bytes;
  if (request.size() < 4 || !HasValidModbusCrc(request.data(), request.size())) {
    return std::nullopt;
  }
  // Function codes with the top bit set mark exception replies, never requests.
  if (request[1] & 0x80) return std::nullopt;
  // Address 0 is the broadcast address, which every slave acts on regardless of slave_id_.
  const bool broadcast = request[0] == 0;
  if (!broadcast && request[0] != slave_id_) return std::nullopt;

  std::vector<uint8_t> reply;
  const uint8_t function = request[1];
  // Functions 1 to 6 always have 8-byte requests, so any other size is refused with illegal value
  // before the handler reads fields. Function 0 goes on to the switch and gets illegal function.
  const bool fixed_length = function <= 6;
  if (fixed_length && function >= 1 && request.size() != 8) {
    reply = Exception(request, kIllegalValue);
  } else {
    switch (function) {
      case 1:
        reply = ReadBits(request, coils_);
        break;
      case 2:
        reply = ReadBits(request, discrete_inputs_);
        break;
      case 3:
        reply = ReadRegisters(request, holding_registers_, sequence);
        break;
      case 4:
        reply = ReadRegisters(request, input_registers_, sequence);
        break;
      case 5:
        reply = WriteSingleCoil(request);
        break;
      case 6:
        reply = WriteSingleRegister(request);
        break;
      case 15:
        reply = WriteMultipleCoils(request);
        break;
      case 16:
        reply = WriteMultipleRegisters(request);
        break;
      case kReportServerId:
        reply = ReportServerId(request);
        break;
      case kEncapsulatedInterface:
        reply = ReadDeviceId(request);
        break;
      default:
        reply = Exception(request, kIllegalFunction);
    }
  }
  // Broadcasts are acted on (writes) but never answered.
  if (broadcast) return std::nullopt;
  return reply;
}

std::vector<uint8_t> ModbusDevice::ReadBits(const std::vector<uint8_t>& request,
                                            const std::vector<uint8_t>& table) const {
  const uint16_t address = Word(request, 2);
  const uint16_t quantity = Word(request, 4);
  // The quantity is checked before the address, so a bad quantity gives exception 03 even when the
  // range is also out of the table.
  if (quantity < 1 || quantity > 2000) return Exception(request, kIllegalValue);
  if (!InTable(address, quantity)) return Exception(request, kIllegalAddress);
  // Bits are packed into ceil(quantity / 8) bytes: 10 bits take 2 bytes.
  const std::size_t byte_count = (quantity + 7u) / 8u;
  std::vector<uint8_t> out{request[0], request[1], static_cast<uint8_t>(byte_count)};
  out.resize(3 + byte_count, 0);
  for (std::size_t i = 0; i < quantity; ++i) {
    // Bit i goes into byte i / 8 at position i % 8, the lowest bit first. Coils 0 to 9 of the
    // start pattern give 0xAA 0x02.
    if (table[address + i]) out[3 + i / 8] |= static_cast<uint8_t>(1u << (i % 8));
  }
  AppendModbusCrc(out);
  return out;
}

std::vector<uint8_t> ModbusDevice::ReadRegisters(const std::vector<uint8_t>& request,
                                                 const std::vector<uint16_t>& table,
                                                 std::optional<uint32_t> sequence) const {
  const uint16_t address = Word(request, 2);
  const uint16_t quantity = Word(request, 4);
  if (quantity < 1 || quantity > 125) return Exception(request, kIllegalValue);
  if (!InTable(address, quantity)) return Exception(request, kIllegalAddress);
  std::vector<uint8_t> out{request[0], request[1], static_cast<uint8_t>(2 * quantity)};
  for (std::size_t i = 0; i < quantity; ++i) {
    // In sequence mode every register read carries the low 16 bits of the same number, so 65537
    // reads as 1.
    PutWord(out, sequence ? static_cast<uint16_t>(*sequence & 0xFFFF) : table[address + i]);
  }
  AppendModbusCrc(out);
  return out;
}

std::vector<uint8_t> ModbusDevice::WriteSingleCoil(const std::vector<uint8_t>& request) {
  const uint16_t address = Word(request, 2);
  const uint16_t value = Word(request, 4);
  // Only 0xFF00 (on) and 0x0000 (off) are valid coil values. Anything else is exception 03 and
  // leaves the coil unchanged.
  if (value != 0xFF00 && value != 0x0000) return Exception(request, kIllegalValue);
  if (!InTable(address, 1)) return Exception(request, kIllegalAddress);
  coils_[address] = value == 0xFF00;
  return Echo(request);
}

std::vector<uint8_t> ModbusDevice::WriteSingleRegister(const std::vector<uint8_t>& request) {
  const uint16_t address = Word(request, 2);
  if (!InTable(address, 1)) return Exception(request, kIllegalAddress);
  holding_registers_[address] = Word(request, 4);
  return Echo(request);
}

std::vector<uint8_t> ModbusDevice::WriteMultipleCoils(const std::vector<uint8_t>& request) {
  // Byte 6 holds the byte count. It is checked for presence before it is read.
  if (request.size() < 9) return Exception(request, kIllegalValue);
  const uint16_t address = Word(request, 2);
  const uint16_t quantity = Word(request, 4);
  const std::size_t byte_count = request[6];
  // The count must match the quantity, and the frame must be address, function, 2 start, 2
  // quantity, count, data and 2 CRC bytes. For 10 coils: count 2, 11 bytes in all.
  if (quantity < 1 || quantity > 1968 || byte_count != (quantity + 7u) / 8u ||
      request.size() != 9 + byte_count) {
    return Exception(request, kIllegalValue);
  }
  if (!InTable(address, quantity)) return Exception(request, kIllegalAddress);
  for (std::size_t i = 0; i < quantity; ++i) {
    // Reads the data bits in the same low-bit-first order that ReadBits writes.
    coils_[address + i] = (request[7 + i / 8] >> (i % 8)) & 1;
  }
  return Echo(request);
}

std::vector<uint8_t> ModbusDevice::WriteMultipleRegisters(const std::vector<uint8_t>& request) {
  if (request.size() < 9) return Exception(request, kIllegalValue);
  const uint16_t address = Word(request, 2);
  const uint16_t quantity = Word(request, 4);
  const std::size_t byte_count = request[6];
  // Each register takes two data bytes, so 3 registers need count 6 and a 15-byte frame. Any
  // mismatch is exception 03 before anything is written.
  if (quantity < 1 || quantity > 123 || byte_count != 2u * quantity ||
      request.size() != 9 + byte_count) {
    return Exception(request, kIllegalValue);
  }
  if (!InTable(address, quantity)) return Exception(request, kIllegalAddress);
  for (std::size_t i = 0; i < quantity; ++i) {
    // All checks pass before the first write, so a refused request changes no register.
    holding_registers_[address + i] = Word(request, 7 + 2 * i);
  }
  return Echo(request);
}

std::vector<uint8_t> ModbusDevice::ReportServerId(const std::vector<uint8_t>& request) const {
  // The request has no data: address, function and CRC only.
  if (request.size() != 4) return Exception(request, kIllegalValue);
  // The server id is the slave id; the additional data names the simulator.
  const std::string name = kIdentity[1];
  // The byte count covers slave id, run indicator and name: 2 + 10 = 12 for "qelmor-sim".
  std::vector<uint8_t> out{request[0], request[1], static_cast<uint8_t>(2 + name.size()), slave_id_,
                           kRunning};
  out.insert(out.end(), name.begin(), name.end());
  AppendModbusCrc(out);
  return out;
}

std::vector<uint8_t> ModbusDevice::ReadDeviceId(const std::vector<uint8_t>& request) const {
  // Other MEI types through function 43 get illegal function, not illegal value.
  if (request.size() < 3 || request[2] != kReadDeviceId) {
    return Exception(request, kIllegalFunction);  // another interface than 14
  }
  // The full request is address, 0x2B, MEI type, read code, object id and 2 CRC bytes.
  if (request.size() != 7) return Exception(request, kIllegalValue);
  const uint8_t code = request[3];
  uint8_t object = request[4];
  if (code < 1 || code > 4) return Exception(request, kIllegalValue);
  // Read code 4 asks for one object, which must exist; a stream (1-3) from
  // an object there is none of starts again at 0.
  if (code == 4 && object >= kIdentityObjects) return Exception(request, kIllegalAddress);
  // A stream from an object that does not exist starts again at 0. Read code 1 with object 5 gives
  // all three objects.
  if (object >= kIdentityObjects) object = 0;
  // A stream runs to the last object; read code 4 returns only the one asked for. All objects fit
  // in one reply, so "more follows" and "next object" stay 0.
  const uint8_t last = code == 4 ? object : kIdentityObjects - 1;
  std::vector<uint8_t> out{request[0],          request[1],
                           kReadDeviceId,       code,
                           kBasicConformity,    0 /* no more */,
                           0 /* next object */, static_cast<uint8_t>(last - object + 1)};
  // Each object goes out as its id, its length and its text. Object 0 gives 00 06 followed by
  // "qelmor".
  for (uint8_t i = object; i <= last; ++i) {
    const std::string text = kIdentity[i];
    out.push_back(i);
    out.push_back(static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
  }
  AppendModbusCrc(out);
  return out;
}

}  // namespace qelmor::sim
