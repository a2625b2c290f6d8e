// SPDX-License-Identifier: GPL-3.0-or-later
#include "serial/network_port.h"

#include <algorithm>
#include <cctype>

#include "codec/mbap.h"
#include "codec/utf8.h"

namespace qelmor {
namespace {

struct Scheme {
  const char* prefix;
  NetworkKind kind;
};
constexpr Scheme kSchemes[] = {{"tcp://", NetworkKind::RawTcp},
                               {"rfc2217://", NetworkKind::Rfc2217},
                               {"modbus-tcp://", NetworkKind::ModbusTcp}};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A port text pasted with a space before or after it means the same port.
std::string Trimmed(const std::u16string& text) {
  const std::string utf8 = ToUtf8(text);
  // Only spaces and tabs are trimmed; a text of nothing else becomes empty and matches no scheme.
  const size_t first = utf8.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return utf8.substr(first, utf8.find_last_not_of(" \t") + 1 - first);
}

const Scheme* SchemeOf(const std::string& text) {
  const std::string lower = Lower(text);
  for (const Scheme& scheme : kSchemes) {
    if (lower.rfind(scheme.prefix, 0) == 0) return &scheme;
  }
  return nullptr;
}

std::optional<uint16_t> PortNumber(const std::string& digits) {
  // Five digits at most cannot overflow a long; 0 and values such as 65536 are rejected below.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

}  // namespace

bool IsNetworkPortText(const std::u16string& text) {
  return SchemeOf(Trimmed(text)) != nullptr;
}

bool IsModbusTcpPortText(const std::u16string& text) {
  const Scheme* scheme = SchemeOf(Trimmed(text));
  return scheme != nullptr && scheme->kind == NetworkKind::ModbusTcp;
}

std::optional<NetworkPort> ParseNetworkPort(const std::u16string& text) {
  const std::string utf8 = Trimmed(text);
  const Scheme* scheme = SchemeOf(utf8);
  if (scheme == nullptr) return std::nullopt;
  std::string rest = utf8.substr(std::char_traits<char>::length(scheme->prefix));
  if (!rest.empty() && rest.back() == '/') rest.pop_back();

  NetworkPort result;
  result.kind = scheme->kind;
  // Only a Modbus TCP server has a port of its own to fall back on.
  const bool port_optional = scheme->kind == NetworkKind::ModbusTcp;
  size_t colon;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) return std::nullopt;
    result.host = rest.substr(1, close - 1);
    colon = close + 1;
    if (colon == rest.size() && port_optional) colon = std::string::npos;
    else if (colon >= rest.size() || rest[colon] != ':') return std::nullopt;
  } else {
    colon = rest.rfind(':');
    // For a Modbus TCP text without a colon, substr up to npos takes the whole rest as the host.
    if (colon == std::string::npos && !port_optional) return std::nullopt;
    result.host = rest.substr(0, colon);
    if (result.host.find(':') != std::string::npos) return std::nullopt;  // IPv6 needs brackets
  }
  if (result.host.empty() || result.host.find_first_of(" /@\t[]") != std::string::npos) {
    return std::nullopt;
  }
  if (colon == std::string::npos) {
    // Reached only by a Modbus TCP text, the one scheme whose port may be left out.
    result.port = kModbusTcpPort;
    return result;
  }
  const auto number = PortNumber(rest.substr(colon + 1));
  if (!number) return std::nullopt;
  result.port = *number;
  return result;
}

}  // namespace qelmor
