/*
 * Plays the game through the shared state G and the driver's Tick. Each Frame gives the key the
 * current scene is waiting for, runs one tick, and notes battle starts and defeats in the stats.
 * Follow reads a walkthrough and sends goto lines to WalkTo, examine lines to Examine and "note …
 * level N" lines to Grind, stopping once the stop event shows. Every step goes through StepToward,
 * which settles on the field and heals first; Recover walks back to the last fight's cell after a
 * defeat. With a replay string set, Key writes each key as a replay line, and a lost scripted
 * battle is reloaded from slot 1 instead of from a copy of G.
 */
#include "world/autopilot.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <vector>

#include "app/frame_tick.h"
#include "app/game_state.h"
#include "platform/backend.h"
#include "platform/form.h"

namespace zqtest {

std::string CopyRealData() {
    namespace fs = std::filesystem;
    const std::string tmpl = NewTempFolder("zq-world");
    // The throwing overload of fs::copy raises std::filesystem::filesystem_error if any of the
    // three is missing from ZQ_BIN_DIR, so a missing build product stops the test rather than
    // leaving a half-filled folder.
    for (const char* name : {"KT.DAT", "QZ.DAT", "pictures"})
        fs::copy(fs::path(ZQ_BIN_DIR) / name, fs::path(tmpl) / name, fs::copy_options::recursive);
    return tmpl + "/";
}

Autopilot::Autopilot(GameDriver& game, int accuracyPercent, uint32_t seed)
    : game_(game), accuracy_(accuracyPercent), seed_(seed) {}

// A linear congruential step on seed_; bits 16 and up of the new seed give 0..n-1, so the same
// seed replays the same choices. n must be positive.
int Autopilot::Draw(int n) {
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<int>((seed_ >> 16) % static_cast<uint32_t>(n));
}

// The tick is read before FormKeyDown, so the replay line carries the tick at which the game got
// the key.
void Autopilot::Key(int key) {
    if (replay_) {
        InputEvent e;
        e.tick = Platform().Ticks();
        e.key = key;
        *replay_ += FormatInputEvent(e) + "\n";
    }
    FormKeyDown(key);
}

// Waits up to 2000 frames for the game to want a key, then gives it and runs one frame so it is
// consumed. The waiting frames may answer scenes on their own. False if the form closes or the
// wait runs out.
bool Autopilot::Press(int key) {
    for (int i = 0; i < 2000 && !Form1->closed; ++i) {
        if (G.keyWait == 1) {
            Key(key);
            Frame();
            return true;
        }
        Frame();
    }
    return false;
}

// The field menu's セーブする into slot 1, back on the field.
bool Autopilot::SaveSlot1() {
    if (!Press(VK_ESCAPE)) return false;
    for (int i = 0; i < 6; ++i)
        if (!Press(VK_DOWN)) return false;
    // Each Press waits until the game wants a key, so the menu moves only as fast as it accepts
    // input.
    return Press(VK_RETURN) && Press(VK_RETURN) && Press(VK_RETURN) && SettleOnField();
}

// From the title: ＤＡＴＡ－１.
bool Autopilot::ContinueSlot1() {
    if (!Press(VK_SPACE)) return false;
    for (int i = 0; i < 3; ++i)
        if (!Press(VK_DOWN)) return false;
    return Press(VK_RETURN) && SettleOnField();
}

// Keys are chosen only while keyWait is 1; other frames just tick.
void Autopilot::Frame() {
    if (G.keyWait == 1) {
        int key = 0;
        switch (G.scene) {
            case SCENE_SCRIPT:
            case SCENE_TREASURE:
            case SCENE_EVENT:
                key = VK_SPACE;
                break;
            case SCENE_ENCOUNTER:
                key = '1';  // always fight
                break;
            case SCENE_QUIZ:
                if (G.quizStep == 401) {
                    // With accuracy 70, Draw(100) = 45 picks the right answer. Otherwise the
                    // offset 1 + Draw(3) is 1..3, so the answer is always wrong: right 2 and
                    // Draw(3) = 2 give (2 + 3) % 4 = 1. Draw(3) is only called on that branch.
                    int choice = Draw(100) < accuracy_ ? G.rightAnswer : (G.rightAnswer + 1 + Draw(3)) % 4;
                    // The override comes after the draws, so losing on purpose still advances the
                    // seed the same way.
                    if (loseScripted_ && G.scriptedBattle) choice = (G.rightAnswer + 1) % 4;
                    key = '1' + choice;
                    stats_.questions += 1;
                }
                break;
            case SCENE_VICTORY:
                key = VK_RETURN;
                break;
            default:
                break;
        }
        if (key) Key(key);
    }
    // The scene before the tick lets an encounter be counted once, on the frame it begins. Its
    // cell is kept as the goal for Recover.
    int before = G.scene;
    int hpBefore = G.myStatus.hp;
    game_.Tick();
    if (G.scene == SCENE_ENCOUNTER && before != SCENE_ENCOUNTER) {
        stats_.battles += 1;
        if (G.scriptedBattle) scriptedBattles_ += 1;
        fightMap_ = G.mapNo;
        fightX_ = G.heroX;
        fightY_ = G.heroY;
    }
    // A defeat counts only when hp falls from above zero to zero or below during the enemy turn,
    // so one lost battle counts once.
    if (G.scene == SCENE_ENEMY_TURN && hpBefore > 0 && G.myStatus.hp <= 0) {
        stats_.defeats += 1;
        defeated_ = true;
    }
    stats_.ticks += 1;
}

bool Autopilot::SettleOnField(int limit) {
    for (int i = 0; i < limit; ++i) {
        if (Form1->closed) return false;
        if (G.scene == SCENE_FIELD && G.keyWait == 1) return true;
        // Follow sees the stop event here, because it checks the scene between lines.
        if (G.scene == SCENE_EVENT && G.eventNo == stopEvent_) return true;
        // Examine needs this false to reload and try the talk again.
        if (G.scene == SCENE_TITLE) return false;  // a lost scripted battle
        Frame();
    }
    return false;
}

bool Autopilot::NewGame(int hero, int mode) {
    auto press = [&](int key) { return Press(key); };
    if (!press(VK_SPACE)) return false;
    // `hero` is the number of Down presses on the hero list; mode 1 adds one Down before the last
    // Return.
    for (int i = 0; i < hero; ++i)
        if (!press(VK_DOWN)) return false;
    if (!press(VK_RETURN)) return false;
    if (mode == 1 && !press(VK_DOWN)) return false;
    if (!press(VK_RETURN)) return false;
    return SettleOnField();
}

bool Autopilot::MenuKey(int key) {
    // Waits up to 200 frames while the menu is open but not waiting; false once the menu has
    // closed.
    for (int i = 0; i < 200 && G.scene == SCENE_MENU && G.keyWait != 1; ++i) Frame();
    if (G.scene != SCENE_MENU) return false;
    Key(key);
    Frame();
    return true;
}

bool Autopilot::Heal() {
    if (!SettleOnField()) return false;
    // Heals only below half: hp 15 of 30 gives 30 >= 30 and skips, while hp 14 heals. It also
    // skips with no mp.
    if (G.myStatus.hp * 2 >= G.myStatus.maxHp || G.myStatus.mp < 1) return true;
    Key(VK_ESCAPE);
    Frame();
    for (int i = 0; i < 5; ++i)
        if (!MenuKey(VK_DOWN)) return false;
    if (!MenuKey(VK_RETURN) || !MenuKey(VK_SPACE)) return false;
    stats_.heals += 1;
    return SettleOnField();
}

bool Autopilot::StepToward(int dx, int dy) {
    if (!SettleOnField()) return false;
    if (!Heal()) return false;
    // Only the signs count and dx wins over dy. Callers pass one-cell moves; (0, 0) would press
    // Up.
    int key = dx > 0 ? VK_RIGHT : dx < 0 ? VK_LEFT : dy > 0 ? VK_DOWN : VK_UP;
    Key(key);
    Frame();
    return SettleOnField();
}

namespace {

bool Free(int map, int x, int y, int tx, int ty) {
    // The outer ring, 0 and 63, is never walkable.
    if (x < 1 || y < 1 || x > 62 || y > 62) return false;
    int cell = G.gameData.map[map][x][y];
    if (cell & 0x80) return false;
    // Warp cells change the map: only the one we are heading for.
    if ((cell == 9 || cell == 127) && !(x == tx && y == ty)) return false;
    return true;
}

// The map a warp cell leads to, or -1 when the cell is no warp.
int WarpPartner(int map, int x, int y) {
    int cell = G.gameData.map[map][x][y];
    // Cell 9 joins maps 0 and 1, and cell 127 joins maps 0 and 2; any other pairing gives -1.
    if (cell == 9) return map == 0 ? 1 : map == 1 ? 0 : -1;
    if (cell == 127) return map == 0 ? 2 : map == 2 ? 0 : -1;
    return -1;
}

// Breadth-first search over cells numbered 0..count-1; `next(c, visit)`
// calls visit(n) for every cell one step from c. The cells of a shortest
// path after `start` up to `goal`, in walking order; empty when there is none
// (or when start is the goal).
template <class Next>
std::vector<int> ShortestPath(int count, int start, int goal, Next next) {
    std::vector<int> from(count, -1);
    std::deque<int> queue;
    // Start is its own parent, so it counts as visited and the walk back along `from` stops there.
    from[start] = start;
    queue.push_back(start);
    // The search stops as soon as the goal gets a parent, so unneeded cells are never expanded.
    while (!queue.empty() && from[goal] < 0) {
        const int c = queue.front();
        queue.pop_front();
        next(c, [&](int n) {
            if (from[n] >= 0) return;
            from[n] = c;
            queue.push_back(n);
        });
    }
    std::vector<int> path;
    if (from[goal] < 0) return path;
    for (int c = goal; c != start; c = from[c]) path.push_back(c);
    std::reverse(path.begin(), path.end());
    return path;
}

constexpr int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace

bool Autopilot::Recover() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (!SettleOnField()) return false;
        defeated_ = false;
        // Breadth first over the three maps; stepping onto a warp lands on
        // the same cell of its partner map.
        const int start = G.mapNo * 4096 + G.heroX * 64 + G.heroY;
        const int goal = fightMap_ * 4096 + fightX_ * 64 + fightY_;
        const std::vector<int> path = ShortestPath(3 * 4096, start, goal, [](int c, auto visit) {
            const int m = c / 4096, cx = c / 64 % 64, cy = c % 64;
            for (const auto& d : kDirs) {
                const int nx = cx + d[0], ny = cy + d[1];
                if (nx < 1 || ny < 1 || nx > 62 || ny > 62) continue;
                // Unlike Free, any warp may be crossed here, because the route may have to change
                // maps.
                if (G.gameData.map[m][nx][ny] & 0x80) continue;
                const int partner = WarpPartner(m, nx, ny);
                visit((partner >= 0 ? partner : m) * 4096 + nx * 64 + ny);
            }
        });
        // An empty path is fine only when the hero already stands on the fight's cell.
        if (path.empty() && start != goal) return false;
        bool again = false;
        for (auto it = path.begin(); it != path.end() && !again; ++it) {
            // Only x and y are used, since stepping on a warp changes the map under the hero.
            int cx = *it / 64 % 64, cy = *it % 64;
            if (!StepToward(cx - G.heroX, cy - G.heroY)) return false;
            // A new defeat on the way sends the hero back to the castle, so the route is planned
            // again, up to 50 times.
            again = defeated_;
        }
        if (!again) return true;
    }
    return false;
}

// The map is ignored: arrival is judged by the cell alone, as the comment below explains.
bool Autopilot::WalkTo([[maybe_unused]] int map, int x, int y) {
    for (int guard = 0; guard < 4000; ++guard) {
        if (!SettleOnField()) return false;
        if (defeated_ && !Recover()) return false;
        // Arrived; on a warp the map has already changed under the hero, so
        // only the cell counts.
        if (G.heroX == x && G.heroY == y) return true;
        // Shortest path on the current map by breadth-first search.
        const int m = G.mapNo;
        // The path is searched again after every step, because battles and events can move the
        // hero. Only its first cell is walked.
        const std::vector<int> path =
            ShortestPath(64 * 64, G.heroX * 64 + G.heroY, x * 64 + y, [&](int c, auto visit) {
                for (const auto& d : kDirs) {
                    const int nx = c / 64 + d[0], ny = c % 64 + d[1];
                    if (Free(m, nx, ny, x, y)) visit(nx * 64 + ny);
                }
            });
        if (path.empty()) return false;
        if (!StepToward(path.front() / 64 - G.heroX, path.front() % 64 - G.heroY)) return false;
    }
    return false;
}

bool Autopilot::Examine() {
    if (!SettleOnField()) return false;
    // Right after a page ends the field ignores Space next to a talk target for
    // a few frames; a player reads the page first, so wait that out.
    for (int i = 0; i < 100 && G.eventCooldown > 0; ++i) Frame();
    if (!SettleOnField()) return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // What a player keeps in a save slot before talking to anyone: a lost
        // scripted battle goes back to the title.
        if (replay_ && !SaveSlot1()) return false;
        // A full copy of G, used to restore the game when there is no recording to continue from.
        auto saved = std::make_unique<GameState>(G);
        const int64_t talk = Platform().Ticks();
        const int scripted = scriptedBattles_;
        Key(VK_SPACE);
        Frame();
        const bool settled = SettleOnField();
        // Keeps the tick of the talk, not of the battle, for lastScriptedTalkTick.
        if (scriptedBattles_ != scripted) lastScriptedTalk_ = talk;
        if (settled) return true;
        // Any other unsettled scene is a failure; only the title means a lost scripted battle.
        if (G.scene != SCENE_TITLE) return false;
        // Load that save, grow one level on wild ground nearby and try again.
        stats_.reloads += 1;
        stats_.reloadLines += " " + std::to_string(line_);
        // The retry answers normally, so a battle lost on purpose is lost only once.
        loseScripted_ = false;
        if (replay_) {
            if (!ContinueSlot1()) return false;
        } else {
            G = *saved;
        }
        defeated_ = false;
        int map = G.mapNo, x = G.heroX, y = G.heroY;
        // One more level is gained before walking back to the same cell to talk again; the
        // waypoint passed to Grind keeps it in reach.
        if (!Grind(G.myStatus.level + 1, map, x, y) || !WalkTo(map, x, y)) return false;
        for (int i = 0; i < 100 && G.eventCooldown > 0; ++i) Frame();
        if (!SettleOnField()) return false;
    }
    return false;
}

namespace {

// Ground where walking brings enemies.
bool Wild(int map, int x, int y) {
    if (x < 1 || y < 1 || x > 62 || y > 62) return false;
    int cell = G.gameData.map[map][x][y];
    if (map == 0) return cell == 1 || cell == 2 || cell == 3 || cell == 5 || cell == 7;
    // In the last cave the zone itself brings the monsters, whatever the floor.
    if (map == 1) return cell == 4 || cell == 6 || cell == 7 || (cell == 0 && G.zoneNo == 10);
    return false;
}

}  // namespace

bool Autopilot::Grind(int level, int nextMap, int nextX, int nextY) {
    if (G.myStatus.level >= level) return true;
    int m = G.mapNo;
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Where the next waypoint can still be reached from: a hero who came in
    // by a warp may stand between two parts that only that warp joins.
    std::vector<int> reach(64 * 64, nextMap == m ? 0 : 1);
    if (nextMap == m) {
        std::deque<int> open{nextX * 64 + nextY};
        reach[open.front()] = 1;
        while (!open.empty()) {
            int c = open.front();
            open.pop_front();
            for (const auto& d : dirs) {
                int nx = c / 64 + d[0], ny = c % 64 + d[1];
                if (!Free(m, nx, ny, nextX, nextY) || reach[nx * 64 + ny]) continue;
                reach[nx * 64 + ny] = 1;
                open.push_back(nx * 64 + ny);
            }
        }
    }
    // The nearest two wild cells side by side, found breadth first.
    std::vector<int> seen(64 * 64, 0);
    std::deque<int> queue{G.heroX * 64 + G.heroY};
    seen[queue.front()] = 1;
    int spot = -1, dx = 0, dy = 0;
    while (!queue.empty() && spot < 0) {
        int c = queue.front();
        queue.pop_front();
        int cx = c / 64, cy = c % 64;
        for (const auto& d : dirs) {
            // A spot is tested before its neighbours are queued, so the nearest wild pair wins;
            // the spot must also reach the waypoint.
            if (reach[c] && Wild(m, cx, cy) && Wild(m, cx + d[0], cy + d[1])) {
                spot = c;
                dx = d[0];
                dy = d[1];
                break;
            }
            int nx = cx + d[0], ny = cy + d[1];
            if (!Free(m, nx, ny, -1, -1) || seen[nx * 64 + ny]) continue;
            seen[nx * 64 + ny] = 1;
            queue.push_back(nx * 64 + ny);
        }
    }
    if (spot < 0) return false;
    if (!WalkTo(m, spot / 64, spot % 64)) return false;
    // Paces between the two wild cells until the level is reached. After a defeat the step back is
    // skipped and the next loop recovers. Leaving the map ends the grind.
    for (int guard = 0; guard < 40000 && G.myStatus.level < level; ++guard) {
        if (defeated_ && !Recover()) return false;
        if (G.mapNo != m) return false;
        if (!StepToward(dx, dy)) return false;
        if (!defeated_ && !StepToward(-dx, -dy)) return false;
    }
    return G.myStatus.level >= level;
}

bool Autopilot::Follow(const std::string& path, int stopEvent) {
    std::ifstream in(path);
    std::string line;
    int number = 0;
    const std::regex levelRe("level (\\d+)");
    stopEvent_ = stopEvent;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    for (size_t i = 0; i < lines.size(); ++i) {
        line = lines[i];
        ++number;
        line_ = number;
        // Checked before each line, so lines after the stop event are never run.
        if (G.scene == SCENE_EVENT && G.eventNo == stopEvent) break;
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        // Unknown verbs, blank lines and notes without "level N" count as done.
        bool ok = true;
        if (verb == "goto") {
            int m, x, y;
            words >> m >> x >> y;
            ok = WalkTo(m, x, y);
        } else if (verb == "examine") {
            ok = Examine();
        } else if (verb == "note") {
            std::smatch match;
            if (std::regex_search(line, match, levelRe)) {
                int nm = -1, nx = 0, ny = 0;
                // The first later goto gives the waypoint. Without one, nm stays -1, which differs
                // from every map, so Grind counts the whole map as in reach.
                for (size_t j = i + 1; j < lines.size() && nm < 0; ++j) {
                    std::istringstream next(lines[j]);
                    std::string v;
                    if (next >> v && v == "goto") next >> nm >> nx >> ny;
                }
                ok = Grind(std::stoi(match[1]), nm, nx, ny);
            }
        }
        if (!ok) {
            stats_.stoppedAt = std::to_string(number) + ": " + line + " (hero on map " +
                               std::to_string(G.mapNo) + " at " + std::to_string(G.heroX) + "," +
                               std::to_string(G.heroY) + ", scene " + std::to_string(G.scene) + ")";
            stats_.level = G.myStatus.level;
            return false;
        }
    }
    // Let the closing sequence run into its own event.
    for (int i = 0; i < 2000 && !(G.scene == SCENE_EVENT && G.eventNo == stopEvent); ++i) Frame();
    stats_.level = G.myStatus.level;
    return G.scene == SCENE_EVENT && G.eventNo == stopEvent;
}

}  // namespace zqtest
