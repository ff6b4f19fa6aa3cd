// A small JSON emitter for the machine-readable reports: objects, arrays,
// strings and numbers, written straight to a string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // Inside an object: the name of the next value.
  void Key(std::string_view key);
  // Bytes that are not ASCII are taken as Latin-1, so any byte string
  // gives valid JSON.
  void String(std::string_view value);
  void Number(std::int64_t value);
  void Bool(bool value);
  void Null();

  const std::string& text() const { return text_; }

 private:
  void BeforeValue();
  void AppendQuoted(std::string_view value);

  std::string text_;
  std::vector<bool> first_;  // per open container: no element written yet
  bool after_key_ = false;
};

}  // namespace cli
