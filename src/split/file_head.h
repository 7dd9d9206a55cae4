// What every track's file starts with, whichever way wrote it: the declaration, the root's
// start tag with its namespace declarations and then its attributes, and the metadata.
#pragma once

#include <functional>

#include "split/source_survey.h"
#include "xml/writer.h"

namespace split {

// `declare` runs where the root's namespace declarations go, right after its name.
void write_file_head(xml::XmlWriter& writer, const SourceSummary& source, const std::function<void()>& declare);

}  // namespace split
