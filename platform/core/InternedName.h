#pragma once
// A short name that thousands of objects and components hold the same few values of (a tag, a
// mesh, a part label, an animator parameter): each distinct text is kept once for the whole run,
// and a holder keeps a pointer to it, so two names compare equal exactly when their pointers do.
// Made and read on the main thread only.

#include <string>
#include <string_view>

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

}  // namespace platform
