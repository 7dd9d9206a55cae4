// Writes a synthetic multi-track GPX 1.1 export: metadata, waypoints, and tracks whose
// points carry Garmin heart-rate and cadence extensions, as devices write them.
//   generate_gpx OUTPUT TRACKS POINTS [NAME]
// Without NAME the tracks get Korean names, every tenth one repeated; with NAME all share it.
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s OUTPUT TRACKS POINTS [NAME]\n", argv[0]);
    return 2;
  }
  const long tracks = std::atol(argv[2]), points = std::atol(argv[3]);
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fputs("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
             "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"1.1\" creator=\"Quillmere bench\" "
             "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
             "  <metadata>\n    <name>2026년 활동 모음</name>\n    <time>2026-01-01T00:00:00Z</time>\n  </metadata>\n",
             out);
  for (int w = 0; w < 5; ++w) {
    std::fprintf(out, "  <wpt lat=\"37.5%03d\" lon=\"127.0%03d\"><name>지점 %d</name></wpt>\n", w, w, w + 1);
  }
  for (long t = 0; t < tracks; ++t) {
    std::string name = argc > 4 ? argv[4] : "아침 라이딩 " + std::to_string(t % 10 == 9 ? t - 1 : t + 1) + " 🚴";
    std::fprintf(out, "  <trk>\n    <name>%s</name>\n    <type>cycling</type>\n    <trkseg>\n", name.c_str());
    for (long p = 0; p < points; ++p) {
      std::fprintf(out,
                   "   <trkpt lat=\"37.%06ld\" lon=\"127.%06ld\">\n    <ele>%ld.%ld</ele>\n"
                   "    <time>2026-01-01T%02ld:%02ld:%02ldZ</time>\n    <extensions>\n"
                   "     <gpxtpx:TrackPointExtension>\n      <gpxtpx:hr>%ld</gpxtpx:hr>\n"
                   "      <gpxtpx:cad>%ld</gpxtpx:cad>\n     </gpxtpx:TrackPointExtension>\n"
                   "    </extensions>\n   </trkpt>\n",
                   (p * 37) % 1000000, (p * 53) % 1000000, 20 + p % 300, p % 10, (p / 3600) % 24, (p / 60) % 60,
                   p % 60, 100 + p % 80, 60 + p % 40);
    }
    std::fputs("    </trkseg>\n  </trk>\n", out);
  }
  std::fputs("</gpx>\n", out);
  return std::fclose(out) == 0 ? 0 : 1;
}
