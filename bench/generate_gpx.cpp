// Writes a synthetic multi-track GPX 1.1 export: metadata, waypoints, and tracks whose
// points carry Garmin heart-rate and cadence extensions, as devices write them.
//   generate_gpx [--exporter] OUTPUT TRACKS POINTS [NAME]
// Without NAME the tracks get Korean names, every tenth one repeated; with NAME all share it.
// With --exporter it is written as other exporters write: CR LF line ends, attributes in
// single quotes, and empty elements as <x/>.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool exporter = false;

// `text` with its double quotes single and its line ends CR LF where the exporter's form is asked for.
std::string styled(std::string text) {
  if (!exporter) return text;
  std::string out;
  for (char c : text) {
    if (c == '"') {
      out += '\'';
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) == "--exporter") {
    exporter = true;
    ++arg;
  }
  if (argc - arg < 3) {
    std::fprintf(stderr, "usage: %s [--exporter] OUTPUT TRACKS POINTS [NAME]\n", argv[0]);
    return 2;
  }
  const char* path = argv[arg];
  const long tracks = std::atol(argv[arg + 1]), points = std::atol(argv[arg + 2]);
  const char* shared_name = argc - arg > 3 ? argv[arg + 3] : nullptr;
  std::FILE* out = std::fopen(path, "wb");
  if (!out) {
    std::perror(path);
    return 1;
  }
  auto put = [&](const std::string& text) { std::fputs(styled(text).c_str(), out); };
  put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.1\" creator=\"Quillmere bench\" "
      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
      "  <metadata>\n    <name>2026년 활동 모음</name>\n    <time>2026-01-01T00:00:00Z</time>\n  </metadata>\n");
  char line[1024];
  for (int w = 0; w < 5; ++w) {
    std::snprintf(line, sizeof line, "  <wpt lat=\"37.5%03d\" lon=\"127.0%03d\"><name>지점 %d</name></wpt>\n", w, w, w + 1);
    put(line);
  }
  const char* empty = exporter ? "<sym/>" : "";
  for (long t = 0; t < tracks; ++t) {
    std::string name = shared_name ? shared_name : "아침 라이딩 " + std::to_string(t % 10 == 9 ? t - 1 : t + 1) + " 🚴";
    put("  <trk>\n    <name>" + name + "</name>\n    <type>cycling</type>\n    <trkseg>\n");
    for (long p = 0; p < points; ++p) {
      std::snprintf(line, sizeof line,
                    "   <trkpt lat=\"37.%06ld\" lon=\"127.%06ld\">\n    <ele>%ld.%ld</ele>\n"
                    "    <time>2026-01-01T%02ld:%02ld:%02ldZ</time>%s\n    <extensions>\n"
                    "     <gpxtpx:TrackPointExtension>\n      <gpxtpx:hr>%ld</gpxtpx:hr>\n"
                    "      <gpxtpx:cad>%ld</gpxtpx:cad>\n     </gpxtpx:TrackPointExtension>\n"
                    "    </extensions>\n   </trkpt>\n",
                    (p * 37) % 1000000, (p * 53) % 1000000, 20 + p % 300, p % 10, (p / 3600) % 24, (p / 60) % 60,
                    p % 60, empty, 100 + p % 80, 60 + p % 40);
      put(line);
    }
    put("    </trkseg>\n  </trk>\n");
  }
  put("</gpx>\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
