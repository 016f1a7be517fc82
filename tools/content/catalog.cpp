/*
 * Holds a hand-written table of eight songs and turns lists of such songs into the JSON text of
 * the song list. Each record is filled in two steps: a helper sets the listing fields and the
 * seed, then plain assignments add tempo, harmony, drums, sounds and cover colours. The table is
 * built on the first request and shared read-only from then on. The JSON writer works on the list
 * it is handed, not on the shared table, and gives every entry the same area and first beat.
 */
#include "catalog.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "composition.h"

namespace tempolane::content {

namespace {

// Sets what the song list shows, plus the seed. The musical and cover fields other than the seed
// keep their SongPlan defaults until the caller assigns them.
SongPlan Song(int id, std::string name, std::string singer, std::string slug,
              std::string difficulty, int unlockType, int unlockValue, bool isHot, bool isNew) {
    SongPlan plan;
    plan.id = id;
    plan.name = std::move(name);
    plan.singer = std::move(singer);
    plan.slug = std::move(slug);
    plan.difficulty = std::move(difficulty);
    plan.unlockType = unlockType;
    plan.unlockValue = unlockValue;
    plan.isHot = isHot;
    plan.isNew = isNew;
    // Derived from the id alone, so a song keeps its seed from run to run and two ids never share
    // one. Id 2 gives 0x7E3B0000 + 15838 = 0x7E3B3DDE. Renumbering a song therefore changes its
    // seed.
    plan.seed = 0x7E3B0000u + static_cast<uint64_t>(id) * 7919u;
    return plan;
}

std::vector<SongPlan> MakeCatalog() {
    std::vector<SongPlan> songs;
    // Song 1 opens the default order and the first run: friendly, slow, free.
    SongPlan s =
        Song(1, "Sunny Shortcut", "The Lane Keepers", "sunny_shortcut", "easy", 0, 0, true, false);
    // Degrees count from 0, so 0 is the chord on the root itself.
    s.bpm = 96, s.root = 50, s.scale = Scale::Major, s.progression = {0, 4, 5, 3}, s.energy = 0;
    s.top = {255, 196, 92}, s.bottom = {255, 110, 120}, s.accent = {255, 245, 200};
    // Each of the eight motifs is used by exactly one song.
    s.motif = Motif::Sun;
    // In every song the two grooves differ, so the second drop does not repeat the first one's
    // drum pattern.
    s.groove = Groove::Shuffle, s.secondGroove = Groove::FourOnTheFloor, s.form = 0;
    // Each of these must stay below kPatchCount, so 0 to 2. No two songs share the same
    // combination of all four.
    s.bassPatch = 2, s.padPatch = 1, s.leadPatch = 2, s.kit = 0;
    songs.push_back(s);

    // Assigning a fresh record replaces the whole of s, so a field left out below falls back to
    // its default rather than to the previous song's value.
    s = Song(2, "Neon Drift", "Velvet Circuit", "neon_drift", "easy", 2, 120, true, false);
    s.bpm = 124, s.root = 45, s.scale = Scale::Minor, s.progression = {0, 5, 2, 6}, s.energy = 1;
    s.top = {40, 20, 90}, s.bottom = {230, 40, 160}, s.accent = {60, 240, 255};
    s.motif = Motif::Grid;
    s.groove = Groove::FourOnTheFloor, s.secondGroove = Groove::Breakbeat, s.form = 1;
    s.bassPatch = 0, s.padPatch = 0, s.leadPatch = 0, s.kit = 1;
    songs.push_back(s);

    // Both songs with unlockType 1, this one and song 6, carry an unlockValue of 0.
    s = Song(3, "Paper Lanterns", "Mira Solace", "paper_lanterns", "easy", 1, 0, false, true);
    s.bpm = 90, s.root = 53, s.scale = Scale::Major, s.progression = {0, 5, 3, 4}, s.energy = 0;
    s.top = {20, 30, 70}, s.bottom = {240, 140, 60}, s.accent = {255, 210, 120};
    s.motif = Motif::Rings;
    s.groove = Groove::HalfTime, s.secondGroove = Groove::Shuffle, s.form = 2;
    s.bassPatch = 1, s.padPatch = 2, s.leadPatch = 2, s.kit = 2;
    songs.push_back(s);

    // The difficulty word is matched by exact spelling in chart_derive.cpp, where anything but
    // "hard" or "crazy" gets the easy settings.
    s = Song(4, "Overclocked", "Kilowatt Kids", "overclocked", "hard", 0, 200, true, false);
    s.bpm = 150, s.root = 40, s.scale = Scale::Minor, s.progression = {0, 6, 5, 4}, s.energy = 2;
    s.top = {10, 10, 20}, s.bottom = {20, 200, 120}, s.accent = {200, 255, 80};
    s.motif = Motif::Diamonds;
    s.groove = Groove::Breakbeat, s.secondGroove = Groove::FourOnTheFloor, s.form = 0;
    s.bassPatch = 1, s.padPatch = 0, s.leadPatch = 1, s.kit = 1;
    songs.push_back(s);

    s = Song(5, "Harbour Lights", "Coastline Avenue", "harbour_lights", "hard", 2, 150, false,
             false);
    s.bpm = 110, s.root = 46, s.scale = Scale::Dorian, s.progression = {0, 3, 6, 4}, s.energy = 1;
    s.top = {10, 40, 80}, s.bottom = {30, 150, 170}, s.accent = {255, 230, 150};
    s.motif = Motif::Waves;
    s.groove = Groove::Shuffle, s.secondGroove = Groove::HalfTime, s.form = 1;
    s.bassPatch = 2, s.padPatch = 1, s.leadPatch = 0, s.kit = 0;
    songs.push_back(s);

    s = Song(6, "Ember Run", "Red Meridian", "ember_run", "hard", 1, 0, false, true);
    s.bpm = 138, s.root = 43, s.scale = Scale::Minor, s.progression = {0, 5, 6, 4}, s.energy = 2;
    s.top = {40, 5, 10}, s.bottom = {240, 90, 20}, s.accent = {255, 220, 90};
    s.motif = Motif::Mountains;
    s.groove = Groove::HalfTime, s.secondGroove = Groove::Breakbeat, s.form = 2;
    s.bassPatch = 0, s.padPatch = 2, s.leadPatch = 1, s.kit = 2;
    songs.push_back(s);

    s = Song(7, "Starfall Circuit", "Orbit Nine", "starfall_circuit", "crazy", 0, 300, true, true);
    s.bpm = 164, s.root = 49, s.scale = Scale::Minor, s.progression = {0, 3, 5, 6}, s.energy = 2;
    s.top = {5, 5, 35}, s.bottom = {90, 40, 200}, s.accent = {255, 255, 255};
    s.motif = Motif::Stars;
    s.groove = Groove::FourOnTheFloor, s.secondGroove = Groove::HalfTime, s.form = 1;
    s.bassPatch = 1, s.padPatch = 0, s.leadPatch = 2, s.kit = 0;
    songs.push_back(s);

    s = Song(8, "Turbo Comet", "Neon Harbor", "turbo_comet", "crazy", 2, 250, false, true);
    s.bpm = 174, s.root = 42, s.scale = Scale::Dorian, s.progression = {0, 6, 3, 4}, s.energy = 2;
    s.top = {0, 30, 60}, s.bottom = {250, 60, 90}, s.accent = {120, 255, 250};
    s.motif = Motif::Comet;
    s.groove = Groove::Breakbeat, s.secondGroove = Groove::Shuffle, s.form = 0;
    s.bassPatch = 2, s.padPatch = 1, s.leadPatch = 1, s.kit = 1;
    songs.push_back(s);
    // Pushed in id order 1 to 8, which the header promises to callers.
    return songs;
}

}  // namespace

// The local static is initialised once, even with several threads calling, and lives until the
// program ends, so callers may keep the reference.
const std::vector<SongPlan>& Catalog() {
    static const std::vector<SongPlan> songs = MakeCatalog();
    return songs;
}

int FirstBeatMs() {
    // Rounds instead of truncating, because a product that lands just under a whole millisecond
    // would otherwise lose one.
    return static_cast<int>(std::lround(kLeadIn * 1000));
}

std::string MusicListJson(const std::vector<SongPlan>& songs) {
    // The ordered variant writes keys in the order given below; the plain json type would sort
    // them by name.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SongPlan& s : songs) {
        // The slug fills all three URL fields, so one name has to serve for cover, music and
        // chart.
        list.push_back({{"id", s.id},
                        {"name", s.name},
                        {"singer", s.singer},
                        {"coverUrl", s.slug},
                        {"musicUrl", s.slug},
                        {"noteConfigUrl", s.slug},
                        {"difficulty", s.difficulty},
                        {"unlockType", s.unlockType},
                        {"unlockValue", s.unlockValue},
                        {"isHot", s.isHot},
                        {"isNew", s.isNew},
                        {"area", kArea},
                        {"bpm", s.bpm},
                        {"firstBeat", FirstBeatMs()}});
    }
    // Indented by two spaces. An empty list gives "[]" and a newline.
    return list.dump(2) + "\n";
}

}  // namespace tempolane::content
