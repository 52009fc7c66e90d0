// Generated buildup files for the benchmarks and load runs, and their staging in the
// add-on's buildups folder.
#ifndef BENCH_BUILDUP_FILES_HPP
#define BENCH_BUILDUP_FILES_HPP

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TegulonSettings.h"

namespace benchbuildups {

constexpr int PropertiesPerBuildup = 8;

struct Options {
    // The eight buildup properties as the portal writes them (identifier, last update, the
    // type tags of the ID text, the IFC values and the two categories) instead of plain
    // "Eigenschaft N" ones; layer styles then vary as well.
    bool tagged = false;
    // The "Last Update" text of a tagged buildup.
    std::string lastUpdate = "2024-03-18";
};

// Buildup n: "Buildup n", a wall, ceiling or roof by n % 3, with the given number of layers.
inline std::string BuildupText(int n, int layers, const Options& options = {})
{
    static const char* const styles[] = {"Finish", "Membrane Layer", "Thermal", "Structure", "Substrate"};
    std::ostringstream out;
    out << "{\"Name\": \"Buildup " << n << "\", \"Type\": \"" << (n % 3 == 0 ? "Wall" : n % 3 == 1 ? "Ceiling" : "Roof")
        << "\", \"Layers\": [";
    for (int l = 0; l < layers; ++l)
        out << (l ? "," : "") << "{\"Name\": \"Layer " << n << "-" << l << "\", \"Type\": \""
            << (options.tagged ? styles[l % 5] : "Thermal") << "\", \"thickness\": 0.0" << (l % 9 + 1)
            << ", \"Properties\": [{\"Name\": \"Manufacturer\", \"Value\": \"Drovan Kelt\"}, "
            << "{\"Name\": \"Description\", \"Value\": \"Schicht " << l << "\"}]}";
    out << "], \"Properties\": [";
    if (options.tagged) {
        out << "{\"Name\": \"Drovan-Kelt UUID\", \"Value\": \"00000000-0000-4000-8000-" << 100000000000 + n
            << "\", \"Type\": \"\"},"
            << "{\"Name\": \"Last Update\", \"Value\": \"" << options.lastUpdate << "\", \"Type\": \"\"},"
            << "{\"Name\": \"U-Wert\", \"Value\": \"0," << 10 + n % 40 << " W/(m²·K)\", \"Type\": \"\"},"
            << "{\"Name\": \"Beschreibung\", \"Value\": \"BU-" << n << "\", \"Type\": \"ALL_MODEL_DESCRIPTION\"},"
            << "{\"Name\": \"Feuerwiderstand\", \"Value\": \"REI " << 30 * (1 + n % 4)
            << "\", \"Type\": \"FireRating (Pset_WallCommon)\"},"
            << "{\"Name\": \"Tragend\", \"Value\": \"" << (n % 2 ? "nichttragend" : "tragend")
            << "\", \"Type\": \"LoadBearing (Pset_WallCommon)\"},"
            << "{\"Name\": \"Schallschutz\", \"Value\": \"Rw " << 40 + n % 20
            << " dB\", \"Type\": \"AcousticRating (Pset_WallCommon)\"},"
            << "{\"Name\": \"Lage\", \"Value\": \"" << (n % 5 ? "außen" : "innen") << "\", \"Type\": \"FUNCTION_PARAM\"}";
    } else {
        for (int p = 0; p < PropertiesPerBuildup; ++p)
            out << (p ? "," : "") << "{\"Name\": \"Eigenschaft " << p << "\", \"Value\": \"Wert " << n << "\", \"Type\": \""
                << (p == 0 ? "FireRating (Pset_WallCommon)" : "") << "\"}";
    }
    out << "]}";
    return out.str();
}

// Between 5 and 20 layers, spread over the buildup numbers.
inline int LayersOf(int n) { return 5 + (n * 7) % 16; }

inline std::string Folder() { return TEGULON_BUILDUPS_FOLDER; }

// Writes the texts as b0.json, b1.json, ... into the buildups folder.
inline void Stage(const std::vector<std::string>& texts)
{
    std::filesystem::create_directories(Folder());
    for (size_t i = 0; i < texts.size(); ++i)
        std::ofstream(Folder() + "/b" + std::to_string(i) + ".json", std::ios::binary) << texts[i];
}

// The number of entries in the buildups folder.
inline size_t FolderEntries()
{
    size_t count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Folder(), ec), end; !ec && it != end; it.increment(ec)) ++count;
    return count;
}

}  // namespace benchbuildups

#endif
