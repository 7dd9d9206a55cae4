// A failure to read a source as a person is told it, alike in the list, the log and the boxes.
#pragma once

#include <string>

#include "xml/reader.h"

// Where the document breaks and what broke, in Korean beside the reader's message; the
// platform's description, or this program's where it has none.
std::string read_error_text(const xml::ReadError& error);
// What else the person is to know of the failure (the character encoding, a file still being
// written); empty where nothing.
std::string cause_sentence(const xml::ReadError& error);
