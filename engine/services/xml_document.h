// A parsed XML document, read only: elements by name and their attributes. Names are
// case-sensitive. A node is a view into its document and is valid while the document lives.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class XmlNode {
 public:
  XmlNode() = default;
  /// False for a node that was not found.
  bool valid() const { return node_ != nullptr; }
  explicit operator bool() const { return valid(); }
  std::string name() const;
  /// The first child element called `name`; invalid when there is none.
  XmlNode Child(std::string_view name) const;
  /// The value of the attribute `name`, or nothing when the element lacks it.
  std::optional<std::string> Attribute(std::string_view name) const;

 private:
  friend class XmlDocument;
  explicit XmlNode(void* node) : node_(node) {}
  void* node_ = nullptr;
};

class XmlDocument {
 public:
  XmlDocument();
  ~XmlDocument();
  XmlDocument(XmlDocument&&) noexcept;
  XmlDocument& operator=(XmlDocument&&) noexcept;

  /// Parses `text`; false, with the reason in `error`, when it is not a well-formed document.
  /// A failed parse leaves the document empty.
  bool Parse(std::string_view text, std::string* error = nullptr);
  /// The root element called `name`; invalid when the root has another name or there is none.
  XmlNode Root(std::string_view name) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
