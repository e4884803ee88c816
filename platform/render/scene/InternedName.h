#pragma once
// A short name that thousands of components hold the same few values of (a mesh, a part label):
// each distinct text is kept once for the whole run, and a holder keeps a pointer to it.

#include <string>
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace platform {

class InternedName {
 public:
  InternedName() : text_(intern({})) {}
  InternedName(std::string_view text) : text_(intern(text)) {}  // NOLINT: reads as a string
  InternedName(const char* text) : InternedName(std::string_view(text)) {}         // NOLINT
  InternedName(const std::string& text) : InternedName(std::string_view(text)) {}  // NOLINT

  const std::string& str() const { return *text_; }
  operator const std::string&() const { return *text_; }  // NOLINT: reads as a string
  bool empty() const { return text_->empty(); }

  friend bool operator==(const InternedName& a, const InternedName& b) {
    return a.text_ == b.text_;
  }
  friend bool operator==(const InternedName& a, std::string_view b) { return *a.text_ == b; }
  friend bool operator==(const InternedName& a, const std::string& b) { return *a.text_ == b; }
  friend bool operator==(const InternedName& a, const char* b) { return *a.text_ == b; }

 private:
  /// The one kept copy of `text`; kept until the process ends.
  static const std::string* intern(std::string_view text);

  const std::string* text_;  // never null
};

template <>
struct FieldCodec<InternedName> {
  static void read(const Json& v, InternedName& f, ReadContext& context) {
    std::string text;
    FieldCodec<std::string>::read(v, text, context);
    f = InternedName(text);
  }
  static Json write(const InternedName& f) { return f.str(); }
};

}  // namespace platform
