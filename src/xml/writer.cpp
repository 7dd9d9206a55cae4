#include "xml/writer.h"

namespace xml {

XmlWriter::XmlWriter(Sink& sink, const DocumentPrefixes& prefixes, std::string_view line_break)
    : sink_(sink), prefixes_(prefixes), line_break_(line_break) {}

void XmlWriter::declaration() {
  sink_.write("<?xml version='1.0' encoding='utf-8'?>");
  sink_.write(line_break_);
}

void XmlWriter::start_element(NameView name) {
  close_start_tag();
  sink_.write("<");
  std::size_t start = open_names_.size();
  write_name(name);
  open_name_starts_.push_back(start);
  start_tag_open_ = true;
}

void XmlWriter::namespace_declarations() {
  for (const PrefixBinding* binding : prefixes_.declarations()) {
    sink_.write(binding->prefix.empty() ? " xmlns=\"" : " xmlns:");
    if (!binding->prefix.empty()) {
      sink_.write(binding->prefix);
      sink_.write("=\"");
    }
    write_escaped(binding->uri, true);
    sink_.write("\"");
  }
}

void XmlWriter::attribute(NameView name, std::string_view value) {
  sink_.write(" ");
  std::size_t mark = open_names_.size();
  write_name(name);
  open_names_.resize(mark);  // an attribute's name is not an open element's
  sink_.write("=\"");
  write_escaped(value, true);
  sink_.write("\"");
}

void XmlWriter::text(std::string_view data) {
  if (data.empty()) return;
  close_start_tag();
  write_escaped(data, false);
}

void XmlWriter::end_element() {
  std::size_t start = open_name_starts_.back();
  if (start_tag_open_) {
    sink_.write(" />");
    start_tag_open_ = false;
  } else {
    sink_.write("</");
    sink_.write(std::string_view(open_names_).substr(start));
    sink_.write(">");
  }
  open_names_.resize(start);
  open_name_starts_.pop_back();
}

void XmlWriter::close_start_tag() {
  if (!start_tag_open_) return;
  sink_.write(">");
  start_tag_open_ = false;
}

// Writes the qualified name and leaves it at the end of open_names_.
void XmlWriter::write_name(NameView name) {
  std::size_t start = open_names_.size();
  if (!name.ns.empty()) {
    std::string_view prefix = name.ns == xml_namespace ? std::string_view("xml") : prefixes_.prefix_of(name.ns);
    if (!prefix.empty()) {
      open_names_.append(prefix);
      open_names_.push_back(':');
    }
  }
  open_names_.append(name.local);
  sink_.write(std::string_view(open_names_).substr(start));
}

void XmlWriter::write_escaped(std::string_view data, bool in_attribute) {
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < data.size(); ++i) {
    std::string_view replacement;
    switch (data[i]) {
      case '&': replacement = "&amp;"; break;
      case '<': replacement = "&lt;"; break;
      case '>': replacement = "&gt;"; break;
      // A carriage return can only have come from a character reference; written raw it
      // would be read back as a line feed.
      case '\r': replacement = "&#13;"; break;
      case '"': if (in_attribute) replacement = "&quot;"; break;
      case '\n': replacement = in_attribute ? std::string_view("&#10;") : std::string_view(line_break_); break;
      case '\t': if (in_attribute) replacement = "&#09;"; break;
      default: break;
    }
    if (replacement.empty()) continue;
    sink_.write(data.substr(run_start, i - run_start));
    sink_.write(replacement);
    run_start = i + 1;
  }
  sink_.write(data.substr(run_start));
}

void write_subtree(XmlWriter& writer, const ElementTree& tree, std::size_t index) {
  const std::size_t end = tree.subtree_end(index);
  std::vector<const Element*> open;
  auto close_down_to = [&](std::size_t depth) {
    while (!open.empty() && open.back()->depth >= depth) {
      writer.end_element();
      writer.text(open.back()->trailing_text);
      open.pop_back();
    }
  };
  for (std::size_t i = index; i < end; ++i) {
    const Element& element = tree.elements[i];
    close_down_to(element.depth);
    writer.start_element(element.name.view());
    for (const Attribute& attribute : element.attributes) writer.attribute(attribute.name.view(), attribute.value);
    writer.text(element.leading_text);
    open.push_back(&element);
  }
  close_down_to(0);
}

}  // namespace xml
