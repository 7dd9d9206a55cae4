#include "xml/reader.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <expat.h>

#include "platform.h"

namespace xml {
namespace {

// Separates the namespace URI from the local name in expat's names; it cannot occur in a URI.
constexpr char name_separator = '\n';
constexpr std::size_t file_buffer_size = 1 << 16;  // small enough to stay in cache while parsed

// All reader state, handed to expat as user data.
struct ParseState {
  XML_Parser parser;
  ReadHandler& handler;
  std::exception_ptr failure;  // thrown by the handler; expat is stopped and it is rethrown
  bool reporting_text = false;  // whether expat has the character data handler now
};

// Runs one handler call; an exception must not unwind through expat's C frames.
template <typename Call>
void guarded(void* user_data, Call call) {
  auto* state = static_cast<ParseState*>(user_data);
  if (state->failure) return;
  try {
    call(*state);
  } catch (...) {
    state->failure = std::current_exception();
    XML_StopParser(state->parser, XML_FALSE);
  }
}

void XMLCALL character_data(void* user_data, const XML_Char* data, int length);

// After each tag: text is reported only while the handler wants it.
void ask_for_text(ParseState& state) {
  bool wanted = state.handler.wants_text();
  if (wanted == state.reporting_text) return;
  XML_SetCharacterDataHandler(state.parser, wanted ? character_data : nullptr);
  state.reporting_text = wanted;
}

void XMLCALL start_element(void* user_data, const XML_Char* name, const XML_Char** attributes) {
  guarded(user_data, [&](ParseState& state) {
    state.handler.start_element(split_name(name), Attributes(attributes));
    ask_for_text(state);
  });
}

void XMLCALL end_element(void* user_data, const XML_Char*) {
  guarded(user_data, [](ParseState& state) {
    state.handler.end_element();
    ask_for_text(state);
  });
}

void XMLCALL character_data(void* user_data, const XML_Char* data, int length) {
  guarded(user_data, [&](ParseState& state) { state.handler.text({data, static_cast<std::size_t>(length)}); });
}

void XMLCALL document_type_declaration(void* user_data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  guarded(user_data, [](ParseState& state) { state.handler.document_type_declaration(); });
}

void XMLCALL namespace_declaration(void* user_data, const XML_Char* prefix, const XML_Char* uri) {
  guarded(user_data, [&](ParseState& state) { state.handler.namespace_declaration(prefix ? prefix : "", uri ? uri : ""); });
}

// An external entity is neither loaded nor an error: its reference expands to nothing.
int XMLCALL skip_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  return XML_STATUS_OK;
}

using ParserPtr = std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)>;

ParserPtr create_parser() {
  ParserPtr parser(XML_ParserCreateNS(nullptr, name_separator), &XML_ParserFree);
  if (!parser) throw std::bad_alloc();
  XML_SetElementHandler(parser.get(), start_element, end_element);
  XML_SetStartNamespaceDeclHandler(parser.get(), namespace_declaration);
  XML_SetStartDoctypeDeclHandler(parser.get(), document_type_declaration);
  XML_SetExternalEntityRefHandler(parser.get(), skip_external_entity);
  XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  return parser;
}

[[noreturn]] void throw_parse_error(XML_Parser parser) {
  throw ReadError(std::string(XML_ErrorString(XML_GetErrorCode(parser))) + ": line " +
                  std::to_string(XML_GetCurrentLineNumber(parser)) + ", column " +
                  std::to_string(XML_GetCurrentColumnNumber(parser) + 1));
}

}  // namespace

// Lets the handler ask the parser where its events lie, for as long as it is alive.
class Reading {
 public:
  Reading(ReadHandler& handler, XML_Parser parser) : handler_(handler) { handler_.parser_ = parser; }
  ~Reading() { handler_.parser_ = nullptr; }
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;

 private:
  ReadHandler& handler_;
};

namespace {

// Drives the parser over chunks that `fill(buffer, capacity)` supplies; it returns the
// number of bytes it wrote, 0 at the end.
void parse(ReadHandler& handler, std::size_t buffer_size, const std::function<std::size_t(char*, std::size_t)>& fill) {
  ParserPtr parser = create_parser();
  ParseState state{parser.get(), handler, nullptr};
  XML_SetUserData(parser.get(), &state);
  Reading reading(handler, parser.get());
  ask_for_text(state);
  for (;;) {
    void* buffer = XML_GetBuffer(parser.get(), static_cast<int>(buffer_size));
    if (!buffer) throw std::bad_alloc();
    std::size_t length = fill(static_cast<char*>(buffer), buffer_size);
    XML_Status status = XML_ParseBuffer(parser.get(), static_cast<int>(length), length == 0);
    if (state.failure) std::rethrow_exception(state.failure);
    if (status != XML_STATUS_OK) throw_parse_error(parser.get());
    if (length == 0) return;
  }
}

}  // namespace

NameView split_name(const char* name) {
  const char* separator = std::strchr(name, name_separator);
  if (!separator) return {{}, name};
  return {std::string_view(name, separator - name), separator + 1};
}

ByteRange ReadHandler::current_tag() const {
  const auto begin = static_cast<std::uint64_t>(XML_GetCurrentByteIndex(parser_));
  return {begin, begin + XML_GetCurrentByteCount(parser_)};
}

void read_file(const std::filesystem::path& path, ReadHandler& handler, const std::function<void()>& between_chunks) {
  read_file_ranges(path, {{0, UINT64_MAX}}, handler, between_chunks);
}

void read_file_ranges(const std::filesystem::path& path, const std::vector<ByteRange>& ranges, ReadHandler& handler,
                      const std::function<void()>& between_chunks) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(platform::open_for_reading(path), &std::fclose);
  if (!file) throw ReadError(platform::error_text(errno));
  auto range = ranges.begin();
  std::uint64_t position = 0;  // where the file will be read next
  bool in_range = false;       // whether position lies in *range already
  parse(handler, file_buffer_size, [&](char* buffer, std::size_t capacity) -> std::size_t {
    if (between_chunks) between_chunks();
    for (;; ++range, in_range = false) {
      if (range == ranges.end()) return 0;
      if (!in_range && position != range->begin) {
        if (!platform::seek(file.get(), range->begin)) throw ReadError(platform::error_text(errno));
        position = range->begin;
      }
      in_range = true;
      if (position < range->end) break;
    }
    std::size_t length = std::fread(buffer, 1, std::min<std::uint64_t>(capacity, range->end - position), file.get());
    if (length == 0 && std::ferror(file.get())) throw ReadError(platform::error_text(errno));
    if (length == 0) range = ranges.end();  // the file ends early
    position += length;
    return length;
  });
}

void read_text(std::string_view document, ReadHandler& handler, std::size_t chunk_size) {
  std::size_t offset = 0;
  parse(handler, chunk_size, [&](char* buffer, std::size_t capacity) {
    std::size_t length = std::min(capacity, document.size() - offset);
    std::memcpy(buffer, document.data() + offset, length);
    offset += length;
    return length;
  });
}

}  // namespace xml
