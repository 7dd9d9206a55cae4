// Documents in character encodings that expat does not read itself (it reads UTF-8, UTF-16,
// ISO-8859-1 and US-ASCII): expat's handler of unknown encodings, answered by the platform's
// converter (platform_encoding.h). What is written from them is UTF-8 like everything else.
#pragma once

#include <expat.h>

namespace xml {

// Expat's handler of an encoding it does not know (XML_SetUnknownEncodingHandler; `unused` is
// its data): tells expat how to read the encoding `name`, with a decoder for the parser's
// own use. It refuses, and expat then stops with "unknown encoding", where the platform does
// not know the name or expat could not read the encoding byte by byte: where some first byte
// does not say how long its character is (GB18030, UTF-7) or bytes change how later ones read
// (ISO-2022-KR).
int XMLCALL read_legacy_encoding(void* unused, const XML_Char* name, XML_Encoding* info);

}  // namespace xml
