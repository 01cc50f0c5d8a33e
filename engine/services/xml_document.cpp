/*
 * Reads XML through pugixml while keeping its types out of the header. Parse fills the document
 * held in Impl; Root and Child hand out XmlNode values that carry pugixml's internal node pointer
 * as a void*, and NodeOf turns it back into a pugixml handle. Lookups on an invalid node give an
 * empty result, so calls can be chained without a check at each step.
 */
#include "engine/services/xml_document.h"

#include <pugixml.hpp>

namespace engine {

struct XmlDocument::Impl {
  pugi::xml_document doc;
};

namespace {
pugi::xml_node NodeOf(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
}  // namespace

std::string XmlNode::name() const { return valid() ? NodeOf(node_).name() : std::string(); }

XmlNode XmlNode::Child(std::string_view name) const {
  if (!valid()) return {};
  // Text and comments are children too, so the type test skips them.
  for (pugi::xml_node c = NodeOf(node_).first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element && name == c.name()) return XmlNode(c.internal_object());
  return {};
}

std::optional<std::string> XmlNode::Attribute(std::string_view name) const {
  if (!valid()) return std::nullopt;
  for (pugi::xml_attribute a = NodeOf(node_).first_attribute(); a; a = a.next_attribute())
    if (name == a.name()) return std::string(a.value());
  return std::nullopt;
}

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

bool XmlDocument::Parse(std::string_view text, std::string* error) {
  // Frees the old tree, so nodes taken from an earlier parse dangle from here on.
  impl_->doc.reset();
  // No entity or DOCTYPE processing beyond pugixml's defaults, which never fetch anything.
  const pugi::xml_parse_result r = impl_->doc.load_buffer(text.data(), text.size(), pugi::parse_default);
  if (!r) {
    if (error) *error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
    // pugixml can keep the part it read before the error; drop it.
    impl_->doc.reset();
    return false;
  }
  return true;
}

XmlNode XmlDocument::Root(std::string_view name) const {
  const pugi::xml_node root = impl_->doc.document_element();
  if (!root || name != root.name()) return {};
  return XmlNode(root.internal_object());
}

}  // namespace engine
