/*
 * Checks compiled talk scripts against the three 64 by 64 maps. It reports pages no play shows,
 * gear gifts that can follow stronger gear, scripts stuck before their closing words, gifts never
 * named, and whether chosen places stay reachable. Reach decodes the pages. Run repeats a search
 * over every script's progress and known facts, learning what each flag and held item implies
 * until nothing changes. The other queries call Run first and read the state it leaves. A person
 * or cell counts as reachable when a flood fill reaches it on maps changed by the chosen flags.
 * FanJudge uses a finished Reach to judge places with bit-mask state graphs.
 */
#include "content/story_reach.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace {

// Same values as kTalkScripts, kPagesPerScript and kScriptAreaSize in script_source.h: 32 talk
// scripts, each with 63 labelled pages in a 32768-byte area.
constexpr int kTalkScripts = 32;
constexpr int kPages = 63;
constexpr size_t kAreaSize = 32768;
constexpr int kFlags = 128;
constexpr int kItems = 64;
// Facts: flag n is bit n, "item n held" is bit 128 + n.
using Facts = std::bitset<kFlags + kItems>;
// Example: item 5 is fact 133.
constexpr int ItemFact(int item) { return kFlags + item; }

// Reads a little-endian 32-bit value byte by byte, so it works at any offset without alignment.
int32_t Read32(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(v);
}

struct Page {
    // INT32_MIN marks an unused page slot, the same value as kUnusedLabel.
    int32_t label = INT32_MIN;
    int kind = 3;  // 0 empty, 1 item condition, 2 flag condition, 3 shown
    // Condition operands: when a is 1 the jump is taken if the fact holds, otherwise if it is
    // clear. b is the item or flag number and c is the label jumped to.
    int a = 0, b = 0, c = 0;
    std::vector<int> flagsOn;  // set by the page itself or by the map event it orders
    bool hasProgress = false;
    int progress = 0;
    bool ending = false;
    std::vector<int> gear;   // weapons and armours the page puts on the hero
    std::vector<int> gives;  // items the page gives
    // The item instruction's first operand decides the list: 1 gives the item, any other value
    // takes it.
    std::vector<int> itemsGiven, itemsTaken;
};

struct Script {
    std::vector<Page> pages;
    std::vector<std::tuple<int, int, int>> cells;  // where people stand who start it
};

// The label table holds 63 32-bit labels at the start of the area. Page i's 512 bytes begin at 512
// + 512 * i, so page 0 starts at byte 512 and page 62 at 32256, ending exactly at 32768.
Page ReadPage(const uint8_t* area, int i, const StoryWorld& w) {
    Page page;
    page.label = Read32(area + 4 * i);
    const uint8_t* p = area + 512 + 512 * i;
    const int32_t first = Read32(p);
    // A first word of 0, 1 or 2 makes the whole page empty or a condition. Its operands sit where
    // an instruction's would.
    if (first >= 0 && first <= 2) {
        page.kind = first;
        // a and b are signed bytes at offsets 4 and 5, and c is a signed 16-bit little-endian
        // value at offset 8, so a byte of 0xFF reads as -1.
        page.a = static_cast<int8_t>(p[4]);
        page.b = static_cast<int8_t>(p[5]);
        page.c = static_cast<int16_t>(p[8] | p[9] << 8);
        return page;
    }
    size_t pos = 0;
    while (pos + 4 <= 512) {
        const int32_t op = Read32(p + pos);
        if (op == 0) break;
        // Codes 4, 5 and 9 are one word with no operands.
        if (op == 4 || op == 5 || op == 9) {
            pos += 4;
            continue;
        }
        // The operand codes take 12 bytes; an instruction cut off by the end of the page stops the
        // scan.
        if (op == 3 || op == 6 || op == 7 || op == 8 || op == 10 || op == 11 || op == 12) {
            if (pos + 12 > 512) break;
            const int a = static_cast<int8_t>(p[pos + 4]);
            const int b = static_cast<int8_t>(p[pos + 5]);
            const int c = static_cast<int16_t>(p[pos + 8] | p[pos + 9] << 8);
            // Only the last progress setting on a page counts.
            if (op == 3) page.hasProgress = true, page.progress = c;
            if (op == 8 && b >= 0) (a == 1 ? page.itemsGiven : page.itemsTaken).push_back(b);
            if (op == 7 && a == 1 && b >= 0) page.flagsOn.push_back(b);
            // Taking a weapon or armour away puts it on all the same.
            if (op == 8 && b >= 32 && b <= 55) page.gear.push_back(b);
            // gives is the part of itemsGiven below item 64, the items that have a fact bit.
            if (op == 8 && a == 1 && b >= 0 && b < kItems) page.gives.push_back(b);
            if (op == 12) {
                // Ordering a map event counts as setting each flag the world lists for that event.
                // Ordering the ending event marks the page as ending the story.
                for (const auto& e : w.eventFlags)
                    if (e.event == b) page.flagsOn.push_back(e.flag);
                if (b == w.endingEvent) page.ending = true;
            }
            pos += 12;
            continue;
        }
        // Any other word is taken as text, one two-byte character at a time.
        pos += 2;  // one double-byte character
    }
    return page;
}

class Reach {
 public:
    // Only labelled pages are kept. Map cells whose low 7 bits are 16 to 47 are people of talk
    // scripts 0 to 31, and each such cell is recorded as a place to start that script.
    explicit Reach(const StoryWorld& w) : w_(w) {
        for (int s = 0; s < kTalkScripts; ++s) {
            const uint8_t* area = w.scripts + kAreaSize * s;
            for (int i = 0; i < kPages; ++i) {
                Page page = ReadPage(area, i, w);
                if (page.label != INT32_MIN) scripts_[s].pages.push_back(page);
            }
        }
        for (int m = 0; m < 3; ++m)
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y) {
                    const int code = w.map[m][x][y] & 0x7f;
                    if (code >= 16 && code < 16 + kTalkScripts)
                        scripts_[code - 16].cells.emplace_back(m, x, y);
                }
        // mapFlags_ holds every flag that changes some map cell.
        for (const auto& c : w.changes) mapFlags_.set(c.flag);
        // A flag nothing sets stays clear for good.
        for (int f : w.fieldFlags) settable_.set(f);
        for (const Script& s : scripts_)
            for (const Page& p : s.pages)
                for (int f : p.flagsOn) settable_.set(f);
        // Every fact implies itself from the start. Run only ever adds to implied_, which is why
        // its rounds settle.
        for (int f = 0; f < kFlags + kItems; ++f) implied_[f].set(f);
    }

    std::vector<DeadPage> Run() {
        // Every round learns what each flag implies from where it gets set;
        // the facts only grow, so the rounds settle.
        for (int round = 0; round < 20; ++round) {
            // Every flag's site starts with all facts set. Each place that sets it then intersects
            // in what holds just after, so a flag set in two places keeps only what held at both.
            sites_.assign(kFlags, Facts().set());
            siteSeen_.reset();
            // Flags the field sets count as seen with no facts at all, so they learn nothing
            // unless FieldSites describes the place.
            for (int f : w_.fieldFlags) siteSeen_.set(f), sites_[f].reset();
            shown_.clear();
            gifts_.clear();
            endingOnly_.clear();
            for (auto& held : held_) held.clear();
            givenSites_.assign(kItems, Facts().set());
            givenSeen_.reset();
            // Explore fills shown_, gifts_, held_ and the site sets cleared above, so this round's
            // results use the latest implied_.
            for (int s = 0; s < kTalkScripts; ++s) Explore(s);
            FieldSites();
            bool changed = false;
            for (int f = 0; f < kFlags; ++f) {
                Facts next = implied_[f];
                // Sites are merged only for flags actually seen set this round; an untouched
                // all-set site would otherwise claim every fact.
                if (siteSeen_[f]) next |= sites_[f];
                next.set(f);
                if (next != implied_[f]) implied_[f] = next, changed = true;
            }
            // An item in the bag was received somewhere: what held there holds.
            for (int i = 0; i < kItems; ++i) {
                // Starts with all facts and intersects over every place the item comes from: each
                // shown page that gives it and each reachable chest holding it.
                Facts site = Facts().set();
                bool any = givenSeen_[i];
                if (any) site = givenSites_[i];
                for (const Facts& c : ChestSites(i)) site &= c, any = true;
                // An item with no known source learns nothing.
                if (!any) continue;
                Facts next = implied_[ItemFact(i)] | site;
                next.set(ItemFact(i));
                if (next != implied_[ItemFact(i)]) implied_[ItemFact(i)] = next, changed = true;
            }
            // The loop ends as soon as a round changes no implication, and otherwise after 20
            // rounds.
            if (!changed) break;
        }
        std::vector<DeadPage> dead;
        for (int s = 0; s < kTalkScripts; ++s)
            for (const Page& p : scripts_[s].pages)
                if (p.kind == 3 && !shown_.count({s, p.label})) dead.push_back({s, p.label});
        return dead;
    }

    // For the fan-source judge below: what the rounds above learned.
    const Facts& Implied(int f) const { return implied_[f]; }
    bool Settable(int f) const { return settable_[f]; }
    // Not const, because Talkable fills cache_.
    bool CanTalk(int s, const Facts& known, const Facts& clear) { return Talkable(s, known, clear); }
    const std::vector<Page>& Pages(int s) const { return scripts_[s].pages; }

    // The chests holding item i: the facts each one's cell needs.
    std::vector<Facts> ChestSites(int item) {
        std::vector<Facts> out;
        for (int m = 0; m < 3; ++m)
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y) {
                    // Chest cells have low-7-bit codes from 'a' on, letter k naming chestItems[k].
                    // Codes past the chest list, or past 'z', are skipped.
                    const int k = (w_.map[m][x][y] & 0x7f) - 'a';
                    if (k < 0 || k >= 26 || k >= static_cast<int>(w_.chestItems.size())) continue;
                    if (w_.chestItems[k] != item) continue;
                    bool ok = false;
                    const Facts known = CellRequired(m, x, y, &ok);
                    // A chest the hero can never stand next to adds no site.
                    if (ok) out.push_back(known);
                }
        return out;
    }

    // What holds where the field sets its flags: where a key item is used,
    // all that held where it was given; at a chest, all its cell needs.
    void FieldSites() {
        // The use site is known only when the item was seen given this round. It then replaces the
        // flag's site outright with what held where the item was given.
        for (const auto& use : w_.itemUses)
            if (use.flag >= 0 && use.flag < kFlags && use.item >= 0 && use.item < kItems &&
                givenSeen_[use.item])
                sites_[use.flag] = givenSites_[use.item];
        // A chest-item flag's site is the intersection over every reachable chest holding that
        // item. Example: chests needing {3, 5} and {3} give {3}. With no reachable chest the site
        // is left alone.
        for (const auto& cf : w_.chestItemFlags) {
            if (cf.flag < 0 || cf.flag >= kFlags) continue;
            const std::vector<Facts> chests = ChestSites(cf.item);
            if (chests.empty()) continue;
            Facts all = Facts().set();
            for (const Facts& c : chests) all &= c;
            sites_[cf.flag] = all;
        }
    }

    // Run first, so gifts_ and implied_ come from the final round.
    std::vector<GearLoss> GearLosses() {
        Run();
        std::vector<GearSource> sources;
        // gifts_ holds one entry for each way a gear page was reached. The sort and merge below
        // fold these into one source per page and item, with all its reaches.
        for (const Gift& g : gifts_) {
            GearSource src;
            src.name = "script " + std::to_string(g.script) + " page " + std::to_string(g.label);
            src.item = g.item;
            src.flags = g.flags;
            src.reaches.push_back({g.known, g.clear});
            sources.push_back(src);
        }
        // One source per page and item, with every way it can be reached.
        std::sort(sources.begin(), sources.end(), [](const GearSource& a, const GearSource& b) {
            return std::tie(a.name, a.item) < std::tie(b.name, b.item);
        });
        std::vector<GearSource> merged;
        for (GearSource& src : sources) {
            // Sorted by name and item, entries for the same page and item are neighbours, so one
            // pass merges them.
            if (!merged.empty() && merged.back().name == src.name && merged.back().item == src.item)
                merged.back().reaches.push_back(src.reaches.front());
            else
                merged.push_back(src);
        }
        // Every reachable chest cell holding a weapon or armour becomes a source of its own. It
        // carries the flags tied to that item and what its cell needs.
        for (int m = 0; m < 3; ++m)
            for (int x = 0; x < 64; ++x)
                for (int y = 0; y < 64; ++y) {
                    const int k = (w_.map[m][x][y] & 0x7f) - 'a';
                    if (k < 0 || k >= 26 || k >= static_cast<int>(w_.chestItems.size())) continue;
                    GearSource src;
                    src.name = std::string("chest ") + static_cast<char>('a' + k);
                    src.item = w_.chestItems[k];
                    if (!IsGear(src.item)) continue;
                    for (const auto& f : w_.chestItemFlags)
                        if (f.item == src.item) src.flags.push_back(f.flag);
                    bool ok = false;
                    const Facts known = CellRequired(m, x, y, &ok);
                    if (!ok) continue;  // nobody ever stands on it
                    // Reaching a chest finds nothing clear, so its clear set is empty.
                    src.reaches.push_back({known, Facts()});
                    merged.push_back(src);
                }
        // Drop items get one reach with no known and no clear facts, so nothing ever blocks them.
        for (int item : w_.dropItems)
            if (IsGear(item)) merged.push_back({"drop", item, {}, {{Facts(), Facts()}}});

        std::vector<GearLoss> out;
        for (const GearSource& weak : merged)
            for (const GearSource& strong : merged) {
                // Only pairs in the same slot are tested, items 32 to 47 in one slot and 48 to 55
                // in the other. The weak item's bonus must also be strictly smaller.
                if (&weak == &strong || Slot(weak.item) != Slot(strong.item)) continue;
                if (Bonus(weak.item) >= Bonus(strong.item)) continue;
                if (CanFollow(weak, strong)) out.push_back({weak.name, weak.item, strong.name, strong.item});
            }
        std::sort(out.begin(), out.end(), [](const GearLoss& a, const GearLoss& b) {
            return std::tie(a.weaker, a.weakerItem, a.stronger, a.strongerItem) <
                   std::tie(b.weaker, b.weakerItem, b.stronger, b.strongerItem);
        });
        return out;
    }

    std::vector<ClosingWords> Closing() {
        Run();
        std::vector<ClosingWords> out;
        // ending is what holds once the story's end flag is set, plus the ticket item that the
        // ending page gives.
        Facts ending;
        Know(ending, Facts(), w_.endingFlag);
        ending.set(ItemFact(w_.ticketItem));
        for (int s = 0; s < kTalkScripts; ++s) {
            // Scripts with no pages, or with nobody standing on the map, are left out.
            if (scripts_[s].pages.empty() || scripts_[s].cells.empty()) continue;
            ClosingWords words;
            words.script = s;
            std::set<std::pair<int, int32_t>> all;
            std::set<int> stuck;
            // Each progress the script rests at between talks is replayed with the ending facts
            // added. The pages it then shows go into after, without touching what Run learned.
            for (const auto& [progress, known] : held_[s]) {
                std::set<std::pair<int, int32_t>> after;
                Explore(s, {{progress, known | ending, false}}, &after);
                bool closes = false;
                for (const auto& page : after) {
                    auto it = endingOnly_.find(page);
                    if (it != endingOnly_.end() && it->second) closes = true;
                }
                // A resting progress is stuck when it still shows pages but none of them was only
                // ever shown with the end flag set.
                if (!after.empty() && !closes) stuck.insert(progress);
                all.insert(after.begin(), after.end());
            }
            for (const auto& page : all) {
                // A page is closing words when every showing Run found had the end flag set; every
                // other page counts as before.
                auto it = endingOnly_.find(page);
                (it != endingOnly_.end() && it->second ? words.closing : words.before).push_back(page.second);
            }
            words.stuck.assign(stuck.begin(), stuck.end());
            out.push_back(words);
        }
        return out;
    }

 private:
    struct Chain {
        int progress;
        Facts known, clear;
    };
    // A page that puts on gear, in one of the ways it can be reached.
    struct Gift {
        int script;
        int32_t label;
        int item;
        std::vector<int> flags;
        Facts known, clear;
    };
    struct GearSource {
        std::string name;
        int item = 0;
        std::vector<int> flags;                        // set the moment it gives
        std::vector<std::pair<Facts, Facts>> reaches;  // known, found clear
    };

    static bool IsGear(int item) { return item >= 32 && item <= 55; }
    static int Slot(int item) { return item <= 47 ? 0 : 1; }
    // Items without an entry in gearBonus count 0.
    int Bonus(int item) const {
        return item >= 0 && item < static_cast<int>(w_.gearBonus.size()) ? w_.gearBonus[item] : 0;
    }

    // Whether some order of play lets the weaker source give after the
    // stronger one did. After the stronger one everything it needed still
    // holds, with its own flags; the weaker one cannot give then when it needs
    // one of those clear, nor when the stronger one needed the weaker one's
    // own flag (it came first).
    bool CanFollow(const GearSource& weak, const GearSource& strong) const {
        // Example: if a strong reach needs flag 4 and the weak source sets flag 4, the weak source
        // must have given first, so that strong reach is skipped.
        for (const auto& [sKnown, sClear] : strong.reaches) {
            Facts after = sKnown;
            for (int f : strong.flags) Know(after, Facts(), f);
            bool weakFirst = false;
            for (int f : weak.flags)
                if (sKnown[f]) weakFirst = true;
            if (weakFirst) continue;
            for (const auto& [wKnown, wClear] : weak.reaches) {
                // A weak reach is blocked when something holding after the strong gift, or implied
                // by it, is a fact that weak reach needed clear.
                bool blocked = (after & wClear).any();
                for (int f = 0; f < kFlags + kItems && !blocked; ++f)
                    if (after[f] && (implied_[f] & wClear).any()) blocked = true;
                if (!blocked) return true;
            }
        }
        return false;
    }

    // Adds fact n and all it implies; false when that contradicts what the
    // page search found clear.
    bool Know(Facts& known, const Facts& clear, int n) const {
        // Example: if implied_[7] is {2, 7}, knowing 7 adds 2 as well; the result is false when 2
        // or 7 had been found clear.
        Facts add;
        add.set(n);
        add |= implied_[n];
        known |= add;
        return (known & clear).none();
    }
    // Records that fact n is clear; false when something known needs it.
    bool Clear(const Facts& known, Facts& clear, int n) const {
        // Fact n cannot be clear when it is known, or when any known fact implies it.
        if (known[n]) return false;
        for (int f = 0; f < kFlags + kItems; ++f)
            if (known[f] && implied_[f][n]) return false;
        clear.set(n);
        return true;
    }

    const Page* Find(int s, int32_t label) const {
        for (const Page& p : scripts_[s].pages)
            if (p.label == label) return &p;
        return nullptr;
    }

    // A talk starts at progress 0 with what reaching the person requires. Script 0's opening runs
    // without a talk, and its revival page is also followed from no facts.
    void Explore(int s) {
        if (scripts_[s].pages.empty()) return;
        std::vector<std::tuple<int, Facts, bool>> todo;
        Facts first = Required(s);
        todo.emplace_back(0, first, s == 0);
        if (s == 0) todo.emplace_back(w_.revivalProgress, Facts(), true);
        Explore(s, todo, nullptr);
    }

    // Follows script s from the given states: progress, known facts, shown
    // without a talk (the opening and the revival of script 0). A page that
    // comes right after a won battle needs its person as much as the talk
    // that started the battle did: nothing changes the world during a fight.
    // With `after` the pages shown go there and nothing else is learned.
    void Explore(int s, std::vector<std::tuple<int, Facts, bool>> todo,
                 std::set<std::pair<int, int32_t>>* after) {
        // States are keyed by progress, the known facts as a bit string and whether they come
        // without a talk, so each state is followed once.
        std::set<std::tuple<int, std::string, bool>> seen;
        while (!todo.empty()) {
            auto [progress, known, automatic] = todo.back();
            todo.pop_back();
            if (!seen.insert({progress, known.to_string(), automatic}).second) continue;
            // Only the states a talk starts from are kept for Closing; the opening and the revival
            // are not.
            if (!after && !automatic) held_[s].emplace_back(progress, known);
            // After the revival page the game puts back the progress the
            // king had, so nothing follows from it.
            const bool revival = automatic && s == 0 && progress == w_.revivalProgress;
            // Within one talk the chains walk through empty and condition pages. clear gathers
            // what the branch assumed false.
            std::vector<Chain> chains = {{progress, known, Facts()}};
            // The guard caps a talk at 10000 chain steps, so a circle of condition pages cannot
            // run forever.
            for (int guard = 0; !chains.empty() && guard < 10000; ++guard) {
                Chain ch = chains.back();
                chains.pop_back();
                // Progress past 62 wraps to label 0. Example: an empty page at label 62 goes on
                // with label 0.
                if (ch.progress > 62) ch.progress = 0;
                const Page* page = Find(s, ch.progress);
                // A progress with no page ends the chain with nothing shown.
                if (!page) continue;
                if (page->kind == 0) {
                    chains.push_back({ch.progress + 1, ch.known, ch.clear});
                    continue;
                }
                if (page->kind == 1 || page->kind == 2) {
                    // The number is masked into range: b & 63 gives items 0 to 63 and b & 127
                    // gives flags 0 to 127.
                    const int fact = page->kind == 1 ? ItemFact(page->b & 63) : (page->b & 127);
                    const bool holdsGoes = page->a == 1;  // the jump is taken when the fact holds
                    // The branch where the fact holds.
                    Chain yes = ch;
                    // The holding branch is followed only when the fact can become true and fits
                    // what came before. Items always qualify, flags only when something sets them,
                    // and never a fact already assumed clear.
                    const bool canHold = (page->kind == 1 || settable_[fact]) && !ch.clear[fact] &&
                                         Know(yes.known, yes.clear, fact);
                    if (canHold)
                        chains.push_back({holdsGoes ? page->c : ch.progress + 1, yes.known, yes.clear});
                    Chain no = ch;
                    // The clear branch needs that nothing known forces the fact.
                    if (Clear(no.known, no.clear, fact))
                        chains.push_back({holdsGoes ? ch.progress + 1 : page->c, no.known, no.clear});
                    continue;
                }
                // A talk needs a person of s reachable under these facts; the opening and the
                // revival skip this check.
                if (!automatic && !Talkable(s, ch.known, ch.clear)) continue;
                Facts next = ch.known;
                // next is what holds after the page: its flags and all they imply, plus the ticket
                // item when the page ends the story.
                for (int f : page->flagsOn) Know(next, Facts(), f);
                if (page->ending) next.set(ItemFact(w_.ticketItem));
                if (after) {
                    after->insert({s, page->label});
                } else {
                    shown_.insert({s, page->label});
                    // An entry starts true at a page's first showing and turns false for good the
                    // first time the page is shown without the end flag.
                    auto [it, fresh] = endingOnly_.insert({{s, page->label}, true});
                    (void)fresh;
                    if (!ch.known[w_.endingFlag]) it->second = false;
                    for (int item : page->gear)
                        gifts_.push_back({s, page->label, item, page->flagsOn, ch.known, ch.clear});
                    for (int f : page->flagsOn) {
                        siteSeen_.set(f);
                        // Each place that sets flag f narrows its site to what holds just after
                        // this page.
                        sites_[f] &= next;
                    }
                    for (int item : page->gives) {
                        givenSeen_.set(item);
                        givenSites_[item] &= next;
                    }
                }
                // A shown page ends the talk. The next talk starts at the page's progress setting,
                // or else at the page's own label. Example: progress 3 jumps to page 7, which sets
                // none, so the next talk starts at 7.
                if (!revival)
                    todo.emplace_back(page->hasProgress ? page->progress : ch.progress, next, false);
            }
        }
    }

    // What holds whenever somebody of script s can be reached: each map flag
    // without which nobody of it can be reached, and all those imply.
    Facts Required(int s) {
        Facts known;
        for (int f = 0; f < kFlags; ++f) {
            if (!mapFlags_[f]) continue;
            // Each map flag is tried alone as clear, with nothing known. If nobody of s can then
            // be reached, the flag and all it implies are required.
            Facts clear;
            clear.set(f);
            if (!Talkable(s, Facts(), clear)) known |= implied_[f];
        }
        return known;
    }

    // What holds whenever the hero can stand on cell (m, x, y); *ok is false
    // when he never can.
    Facts CellRequired(int m, int x, int y, bool* ok) {
        // all is every map flag that something can set, the most open world.
        std::bitset<kFlags> all;
        for (int f = 0; f < kFlags; ++f)
            if (mapFlags_[f] && settable_[f]) all.set(f);
        *ok = StandsOn(m, x, y, all);
        Facts known;
        if (!*ok) return known;
        for (int f = 0; f < kFlags; ++f) {
            if (!all[f]) continue;
            // Without flag f, nor any flag that needs it.
            std::bitset<kFlags> without = all;
            // Dropping f also drops every flag that implies it, since those cannot hold without f.
            for (int g = 0; g < kFlags; ++g)
                if (implied_[g][f]) without.reset(g);
            // If the cell is lost without f, then f and all it implies hold whenever the hero
            // stands there.
            if (!StandsOn(m, x, y, without)) known |= implied_[f];
        }
        return known;
    }

    bool StandsOn(int m, int x, int y, const std::bitset<kFlags>& set) const {
        Flood(set);
        return flood_[m][x][y];
    }

    // Whether some world state that agrees with the facts lets the hero stand
    // next to a person of script s.
    bool Talkable(int s, const Facts& known, const Facts& clear) {
        const Script& script = scripts_[s];
        if (script.cells.empty()) return false;
        // Map flags that may go either way and change the person's own cells
        // are tried both ways; every other open flag is taken as set, which
        // only opens more ways.
        std::vector<int> open, own;
        for (int f = 0; f < kFlags; ++f) {
            if (!mapFlags_[f] || clear[f]) continue;
            if (!known[f]) {
                if (!settable_[f] || (implied_[f] & clear).any()) continue;
                bool touchesOwn = false;
                for (const auto& c : w_.changes)
                    if (c.flag == f)
                        for (const auto& [m, x, y] : script.cells)
                            if (c.map == m && c.x == x && c.y == y) touchesOwn = true;
                if (touchesOwn) {
                    own.push_back(f);
                    continue;
                }
            }
            open.push_back(f);
        }
        // Every subset of the own flags is tried, so two such flags mean up to four floods.
        // Results are cached per script and flag set.
        for (uint32_t pick = 0; pick < (1u << own.size()); ++pick) {
            std::bitset<kFlags> set;
            for (int f : open) set.set(f);
            for (size_t i = 0; i < own.size(); ++i)
                if (pick >> i & 1) set.set(own[i]);
            const auto key = std::make_pair(s, set.to_string());
            auto hit = cache_.find(key);
            // cache_ outlives rounds because a flood depends only on the map flags, never on
            // implied_.
            bool ok = hit != cache_.end() ? hit->second : (cache_[key] = Reachable(s, set));
            if (ok) return true;
        }
        return false;
    }

    bool Reachable(int s, const std::bitset<kFlags>& set) const {
        Flood(set);
        const auto& cells = floodCells_;
        for (const auto& [m, x, y] : scripts_[s].cells) {
            if ((cells[m][x][y] & 0x7f) != 16 + s) continue;  // the person's cell was opened up
            const int dx[] = {-1, 1, 0, 0}, dy[] = {0, 0, -1, 1};
            // The person is talked to from any of the four neighbouring cells the flood reached.
            for (int d = 0; d < 4; ++d) {
                const int nx = x + dx[d], ny = y + dy[d];
                if (nx >= 0 && ny >= 0 && nx < 64 && ny < 64 && flood_[m][nx][ny]) return true;
            }
        }
        return false;
    }

    // Every cell the hero can stand on with the map flags in `set`, into
    // flood_ (and the cells as they are then into floodCells_).
    void Flood(const std::bitset<kFlags>& set) const {
        auto& cells = floodCells_;
        std::memcpy(cells, w_.map, sizeof cells);
        // Changes are applied in list order, so a later change of the same cell wins.
        for (const auto& c : w_.changes)
            if (set[c.flag]) cells[c.map][c.x][c.y] = c.value;
        auto& seen = flood_;
        std::memset(seen, 0, sizeof seen);
        std::vector<std::tuple<int, int, int>> todo = {{w_.startMap, w_.startX, w_.startY}};
        seen[w_.startMap][w_.startX][w_.startY] = true;
        auto visit = [&](int m, int x, int y) {
            // A cell with the high bit 0x80 set blocks the hero.
            if (x < 0 || y < 0 || x > 63 || y > 63 || seen[m][x][y] || (cells[m][x][y] & 0x80)) return;
            seen[m][x][y] = true;
            todo.emplace_back(m, x, y);
        };
        while (!todo.empty()) {
            auto [m, x, y] = todo.back();
            todo.pop_back();
            // Code 9 links maps 0 and 1, and code 127 links maps 0 and 2. Each link is at the same
            // x and y and opens only when both cells carry the code.
            const uint8_t here = cells[m][x][y];
            // Warps lead to the same cell of the partner map when it is open too.
            if (here == 9 && m != 2 && cells[1 - m][x][y] == 9) visit(1 - m, x, y);
            if (here == 127 && m != 1 && cells[2 - m][x][y] == 127) visit(2 - m, x, y);
            visit(m, x - 1, y);
            visit(m, x + 1, y);
            visit(m, x, y - 1);
            visit(m, x, y + 1);
        }
    }

    const StoryWorld& w_;
    Script scripts_[kTalkScripts];
    // settable_: flags some page or the field can set. siteSeen_: flags seen set during the
    // current round.
    std::bitset<kFlags> mapFlags_, settable_, siteSeen_;
    Facts implied_[kFlags + kItems];
    // One entry per flag: what held at every place the flag was set this round.
    std::vector<Facts> sites_;
    std::set<std::pair<int, int32_t>> shown_;
    // Talkable answers keyed by script and map flag set as a bit string.
    std::map<std::pair<int, std::string>, bool> cache_;
    std::vector<Gift> gifts_;
    // All that holds wherever each item is given.
    std::vector<Facts> givenSites_;
    std::bitset<kItems> givenSeen_;
    // Whether each shown page was shown only with the ending's flag set.
    std::map<std::pair<int, int32_t>, bool> endingOnly_;
    // The progress (and what was known) each script holds between talks.
    std::vector<std::pair<int, Facts>> held_[kTalkScripts];
    // mutable, so the const flood helpers can reuse one buffer. Each Flood overwrites them, so
    // they describe only the latest flood.
    mutable uint8_t floodCells_[3][64][64];
    mutable bool flood_[3][64][64];
};

}  // namespace

// Each entry point builds its own Reach, so the results of different calls never share what they
// learned.
std::vector<DeadPage> FindDeadPages(const StoryWorld& world) {
    Reach reach(world);
    return reach.Run();
}

std::vector<GearLoss> FindGearLosses(const StoryWorld& world) {
    Reach reach(world);
    return reach.GearLosses();
}

std::string GearLossesText(const std::vector<GearLoss>& losses) {
    std::string out;
    for (const GearLoss& l : losses)
        out += l.weaker + " item " + std::to_string(l.weakerItem) + " after " + l.stronger + " item " +
               std::to_string(l.strongerItem) + "\n";
    return out;
}

std::vector<ClosingWords> FindClosingWords(const StoryWorld& world) {
    Reach reach(world);
    return reach.Closing();
}

std::string ClosingFaultsText(const std::vector<ClosingWords>& words) {
    std::string out;
    for (const ClosingWords& w : words)
        for (int32_t progress : w.stuck)
            out += "script " + std::to_string(w.script) + " from progress " + std::to_string(progress) +
                   " never reaches its closing words\n";
    return out;
}

std::string DeadPagesText(const std::vector<DeadPage>& pages) {
    std::string out;
    for (const DeadPage& p : pages)
        out += "script " + std::to_string(p.script) + " page " + std::to_string(p.label) + "\n";
    return out;
}

// Scans every script, including step-on scripts 32 to 63 with their single page 0. It reports
// items a page gives that no item-name instruction names after the hero's name on the same screen.
std::vector<SilentGift> FindSilentGifts(const uint8_t* scripts) {
    std::vector<SilentGift> out;
    for (int s = 0; s < 64; ++s) {
        const uint8_t* area = scripts + kAreaSize * s;
        // Step-on scripts have one page and no labels.
        const int pages = s < kTalkScripts ? kPages : 1;
        for (int i = 0; i < pages; ++i) {
            const int32_t label = s < kTalkScripts ? Read32(area + 4 * i) : 0;
            if (label == INT32_MIN) continue;
            const uint8_t* p = area + 512 + 512 * i;
            const int32_t first = Read32(p);
            if (first >= 0 && first <= 2) continue;  // a condition or an empty page
            std::vector<int> waiting;                // given, not yet named
            bool hero = false;                       // the hero was named on this screen
            size_t pos = 0;
            while (pos + 4 <= 512) {
                const int32_t op = Read32(p + pos);
                if (op == 0) break;
                if (op == 4 || op == 5 || op == 9) {
                    // A wait clears the screen, so an earlier hero name no longer counts.
                    if (op == 5) hero = false;
                    if (op == 9) hero = true;
                    pos += 4;
                    continue;
                }
                if (op == 3 || op == 6 || op == 7 || op == 8 || op == 10 || op == 11 || op == 12) {
                    if (pos + 12 > 512) break;
                    const int a = static_cast<int8_t>(p[pos + 4]);
                    const int b = static_cast<int8_t>(p[pos + 5]);
                    if (op == 8 && a == 1) waiting.push_back(b);
                    // One naming removes every pending gift of that item. Example: item 3 given
                    // twice and named once clears both.
                    if (op == 10 && hero)
                        waiting.erase(std::remove(waiting.begin(), waiting.end(), b), waiting.end());
                    pos += 12;
                    continue;
                }
                pos += 2;
            }
            // Whatever is still pending at the end of the page is reported, once for each giving.
            for (int item : waiting) out.push_back({s, label, item});
        }
    }
    return out;
}

std::string SilentGiftsText(const std::vector<SilentGift>& gifts) {
    std::string out;
    for (const SilentGift& g : gifts)
        out += "script " + std::to_string(g.script) + " page " + std::to_string(g.label) + " item " +
               std::to_string(g.item) + "\n";
    return out;
}

namespace {

// The states of one talk script: its progress and the facts its pages ask
// about (plus the optional deeds, the late flag and the end flag), each a
// bit of a mask.
class FanJudge {
 public:
    // reach is expected to have finished Run, since judging reads its implications and pages.
    FanJudge(const StoryWorld& w, const FanRules& rules, Reach& reach)
        : w_(w), rules_(rules), reach_(reach) {}

    std::string JudgeTalk(int s, int32_t label) {
        const std::vector<Page>& pages = reach_.Pages(s);
        const Page* target = nullptr;
        for (const Page& p : pages)
            if (p.label == label) target = &p;
        if (!target || target->kind != 3) return "no such page";
        // States are built per script and kept, so places of the same script reuse them.
        if (s != script_) Prepare(s);
        // A page shown by script 0's opening always passes.
        if (opening_.count(label)) return "";
        // The early search below fills early_.
        if (!early_.count(label)) return "never shown before the late flag on a route without optional deeds";
        // Every state from which the page can still be shown, through moves
        // that add no optional deed.
        std::vector<char> good(nodes_.size(), 0);
        // good starts with the states whose plain talk shows the page, then spreads backwards over
        // plain edges until nothing changes.
        for (size_t n = 0; n < nodes_.size(); ++n)
            for (const Edge& e : edges_[n])
                if (e.plain && e.shown == label) good[n] = 1;
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t n = 0; n < nodes_.size(); ++n) {
                if (good[n]) continue;
                for (const Edge& e : edges_[n])
                    if (e.plain && e.to >= 0 && good[e.to]) {
                        good[n] = 1;
                        changed = true;
                        break;
                    }
            }
        }
        // Any state of the full route graph that can no longer reach the page by plain moves fails
        // the place; the first such state is named.
        for (size_t n = 0; n < nodes_.size(); ++n)
            if (!good[n])
                return "missed for good from progress " + std::to_string(nodes_[n].first) + " with " +
                       MaskText(nodes_[n].second);
        return "";
    }

    std::string JudgeStep(int s) {
        // early: settable map flags that imply neither the end flag, the late flag nor an optional
        // flag and are not set by the field. late: every settable map flag that does not imply the
        // end flag.
        std::bitset<kFlags> early, late;
        std::bitset<kFlags> mapFlags;
        for (const auto& c : w_.changes) mapFlags.set(c.flag);
        for (int f = 0; f < kFlags; ++f) {
            if (!mapFlags[f] || !reach_.Settable(f)) continue;
            const Facts& imp = reach_.Implied(f);
            if (imp[rules_.endFlag]) continue;
            late.set(f);
            bool field = std::find(w_.fieldFlags.begin(), w_.fieldFlags.end(), f) != w_.fieldFlags.end();
            bool optional = imp[rules_.lateFlag];
            for (int o : rules_.optionalFlags) optional = optional || imp[o];
            if (!field && !optional) early.set(f);
        }
        if (!StepReachable(s, early))
            return "its cell is not reached before the late flag without optional deeds";
        if (!StepReachable(s, late)) return "its cell is closed once every passage is open";
        return "";
    }

 private:
    struct Edge {
        int to;      // node index, -1 when the move leaves the states judged
        int shown;   // the label shown by a talk, INT32_MIN for a move of the world
        bool plain;  // adds no optional deed
    };

    // Bit i of every mask stands for rel_[i].
    int Bit(int fact) const {
        for (size_t i = 0; i < rel_.size(); ++i)
            if (rel_[i] == fact) return static_cast<int>(i);
        return -1;
    }
    void AddFact(int fact) {
        if (Bit(fact) < 0) rel_.push_back(fact);
    }
    // Example: a mask with the bits of flag 3 and item 5 prints "{flag 3,item 5}".
    std::string MaskText(uint32_t mask) const {
        std::string out = "{";
        for (size_t i = 0; i < rel_.size(); ++i)
            if (mask >> i & 1) {
                if (out.size() > 1) out += ",";
                out += rel_[i] < kFlags ? "flag " + std::to_string(rel_[i])
                                        : "item " + std::to_string(rel_[i] - kFlags);
            }
        return out + "}";
    }

    // Adds every fact the set flags imply; false when that reaches the end flag.
    bool Close(uint32_t& mask, const std::vector<int>& alsoSet = {}) const {
        // Example: if flag 10 is in the mask and implies tracked flag 4, flag 4's bit is set too.
        // If anything implies the end flag, the result is false and the story ends.
        Facts imp;
        for (int f : alsoSet) imp |= reach_.Implied(f), imp.set(f);
        for (size_t i = 0; i < rel_.size(); ++i)
            if ((mask >> i & 1) && rel_[i] < kFlags) imp |= reach_.Implied(rel_[i]);
        if (imp[rules_.endFlag]) return false;
        for (size_t i = 0; i < rel_.size(); ++i)
            if (rel_[i] < kFlags && imp[rel_[i]]) mask |= 1u << i;
        return true;
    }

    // Tracked facts outside the mask count as clear. The answer is cached per mask and is valid
    // only for the current script.
    bool Talkable(uint32_t mask) {
        auto hit = talkable_.find(mask);
        if (hit != talkable_.end()) return hit->second;
        Facts known, clear;
        for (size_t i = 0; i < rel_.size(); ++i) {
            if (mask >> i & 1) {
                known.set(rel_[i]);
                if (rel_[i] < kFlags) known |= reach_.Implied(rel_[i]);
            } else {
                clear.set(rel_[i]);
            }
        }
        return talkable_[mask] = reach_.CanTalk(script_, known, clear);
    }

    // One talk from this progress: the page shown and the state after it.
    bool Talk(int progress, uint32_t mask, bool automatic, int32_t* shown, int* next, uint32_t* after) {
        // Walks empty and condition pages like Reach::Explore, but the mask decides each
        // condition, so there is only one path.
        const std::vector<Page>& pages = reach_.Pages(script_);
        int p = progress > 62 ? 0 : progress;
        // After 200 page steps a circle of conditions ends with no talk.
        for (int guard = 0; guard < 200; ++guard) {
            const Page* page = nullptr;
            for (const Page& q : pages)
                if (q.label == p) page = &q;
            if (!page) return false;
            if (page->kind == 0) {
                p = p + 1 > 62 ? 0 : p + 1;
                continue;
            }
            if (page->kind == 1 || page->kind == 2) {
                const int fact = page->kind == 1 ? ItemFact(page->b & 63) : (page->b & 127);
                const bool holds = (mask >> Bit(fact) & 1) != 0;
                // Example: with a == 1 and the fact set, the jump to c is taken; with any other a
                // it is taken when the fact is clear.
                p = holds == (page->a == 1) ? page->c : p + 1;
                // Targets out of range restart at label 0.
                if (p > 62 || p < 0) p = 0;
                continue;
            }
            // The opening skips the person check.
            if (!automatic && !Talkable(mask)) return false;
            uint32_t m = mask;
            // Untracked flags and items leave no trace in the mask.
            for (int f : page->flagsOn)
                if (Bit(f) >= 0) m |= 1u << Bit(f);
            for (int item : page->itemsGiven)
                if (Bit(ItemFact(item)) >= 0) m |= 1u << Bit(ItemFact(item));
            for (int item : page->itemsTaken)
                if (Bit(ItemFact(item)) >= 0) m &= ~(1u << Bit(ItemFact(item)));
            // Close adds what the new flags imply; reaching the end flag gives next -1.
            if (!Close(m, page->flagsOn)) {
                *next = -1;  // the story ends here
            } else {
                *next = page->hasProgress ? page->progress : p;
            }
            *shown = page->label;
            *after = m;
            return true;
        }
        return false;
    }

    void Prepare(int s) {
        // Everything below is rebuilt, since masks and the talkable cache are only valid for one
        // script.
        script_ = s;
        rel_.clear();
        talkable_.clear();
        opening_.clear();
        early_.clear();
        nodes_.clear();
        edges_.clear();
        // Tracked facts are the optional flags, the late flag, the end flag, and then each flag or
        // item the script's conditions ask about. This order fixes the mask bits.
        for (int f : rules_.optionalFlags) AddFact(f);
        AddFact(rules_.lateFlag);
        AddFact(rules_.endFlag);
        for (const Page& p : reach_.Pages(s))
            if (p.kind == 1)
                AddFact(ItemFact(p.b & 63));
            else if (p.kind == 2)
                AddFact(p.b & 127);
        // Which facts the rest of the world can change while this person waits.
        std::vector<char> addable(rel_.size(), 0), removable(rel_.size(), 0);
        // A fact is addable when the field or another script's page can set it, and a flag must
        // also be settable at all. An item is removable when any page takes it or it is a used
        // item.
        for (size_t i = 0; i < rel_.size(); ++i) {
            const int fact = rel_[i];
            if (fact == rules_.endFlag) continue;
            bool elsewhere = false, taken = false;
            if (fact < kFlags) {
                elsewhere =
                    std::find(w_.fieldFlags.begin(), w_.fieldFlags.end(), fact) != w_.fieldFlags.end();
            } else {
                const int item = fact - kFlags;
                elsewhere = std::find(rules_.fieldItems.begin(), rules_.fieldItems.end(), item) !=
                            rules_.fieldItems.end();
                taken = std::find(rules_.usedItems.begin(), rules_.usedItems.end(), item) !=
                        rules_.usedItems.end();
            }
            for (int o = 0; o < kTalkScripts; ++o)
                for (const Page& p : reach_.Pages(o)) {
                    if (fact < kFlags && o != s &&
                        std::find(p.flagsOn.begin(), p.flagsOn.end(), fact) != p.flagsOn.end())
                        elsewhere = true;
                    if (fact >= kFlags) {
                        const int item = fact - kFlags;
                        if (o != s &&
                            std::find(p.itemsGiven.begin(), p.itemsGiven.end(), item) != p.itemsGiven.end())
                            elsewhere = true;
                        if (std::find(p.itemsTaken.begin(), p.itemsTaken.end(), item) != p.itemsTaken.end())
                            taken = true;
                    }
                }
            addable[i] = elsewhere && (fact >= kFlags || reach_.Settable(fact));
            removable[i] = taken;
        }
        // optMask has a bit for each optional flag and lateMask has the late flag's bit.
        uint32_t optMask = 0, lateMask = 1u << Bit(rules_.lateFlag);
        for (int f : rules_.optionalFlags) optMask |= 1u << Bit(f);

        // The start: script 0 shows its first page by itself.
        int startProgress = 0;
        uint32_t startMask = 0;
        // For script 0 the opening page runs once without a talk, and its result becomes the start
        // state.
        if (s == 0) {
            int32_t shown = 0;
            int next = 0;
            uint32_t after = 0;
            if (Talk(0, 0, true, &shown, &next, &after) && next >= 0) {
                opening_.insert(shown);
                startProgress = next;
                startMask = after;
            }
        }

        // Moves of the world: a fact set (or an item lost) elsewhere.
        auto worldMoves = [&](uint32_t mask, bool earlyOnly) {
            // Each move flips one tracked fact and then Close adds its implications. Moves that
            // reach the end flag are dropped. Early exploration also drops any result holding an
            // optional or the late flag.
            std::vector<uint32_t> out;
            for (size_t i = 0; i < rel_.size(); ++i) {
                uint32_t m = mask;
                if (!(mask >> i & 1) && addable[i])
                    m |= 1u << i;
                else if ((mask >> i & 1) && removable[i])
                    m &= ~(1u << i);
                else
                    continue;
                if (!Close(m)) continue;
                if (earlyOnly && (m & (optMask | lateMask))) continue;
                out.push_back(m);
            }
            return out;
        };

        // Early: no optional deed, the late flag clear.
        {
            // Collects the labels that can be shown while no optional deed is done and the late
            // flag stays clear.
            std::set<std::pair<int, uint32_t>> seen;
            std::vector<std::pair<int, uint32_t>> todo = {{startProgress, startMask}};
            while (!todo.empty()) {
                auto [progress, mask] = todo.back();
                todo.pop_back();
                if (!seen.insert({progress, mask}).second) continue;
                for (uint32_t m : worldMoves(mask, true)) todo.emplace_back(progress, m);
                int32_t shown = 0;
                int next = 0;
                uint32_t after = 0;
                if (!Talk(progress, mask, false, &shown, &next, &after)) continue;
                if (next < 0 || (after & (optMask | lateMask))) continue;
                early_.insert(shown);
                todo.emplace_back(next, after);
            }
        }

        // Every route until the end flag.
        std::map<std::pair<int, uint32_t>, int> index;
        // The full graph holds every state reachable before the end flag, with world moves and
        // talks as edges. An edge is plain when it sets no optional flag that was clear.
        std::vector<std::pair<int, uint32_t>> todo = {{startProgress, startMask}};
        auto node = [&](int progress, uint32_t mask) {
            auto [it, fresh] = index.emplace(std::make_pair(progress, mask), static_cast<int>(nodes_.size()));
            if (fresh) {
                nodes_.emplace_back(progress, mask);
                edges_.emplace_back();
                todo.emplace_back(progress, mask);
            }
            return it->second;
        };
        todo.clear();
        // node queues each unseen state, so registering the start begins the search.
        node(startProgress, startMask);
        while (!todo.empty()) {
            auto [progress, mask] = todo.back();
            todo.pop_back();
            const int from = index[{progress, mask}];
            for (uint32_t m : worldMoves(mask, false)) {
                const int to = node(progress, m);
                // A world move stays at the same progress.
                edges_[from].push_back({to, INT32_MIN, (m & optMask & ~mask) == 0});
            }
            int32_t shown = 0;
            int next = 0;
            uint32_t after = 0;
            if (!Talk(progress, mask, false, &shown, &next, &after)) continue;
            const bool plain = (after & optMask & ~mask) == 0;
            // A talk that ends the story leads to -1, outside the graph.
            const int to = next < 0 ? -1 : node(next, after);
            edges_[from].push_back({to, shown, plain});
        }
    }

    bool StepReachable(int s, const std::bitset<kFlags>& set) const {
        // Floods from the start like Reach::Flood but stops at the first cell whose low 7 bits are
        // 33 + s. Example: step-on script 40 looks for code 73. The buffers are static and reused
        // by each call.
        static uint8_t cells[3][64][64];
        std::memcpy(cells, w_.map, sizeof cells);
        for (const auto& c : w_.changes)
            if (set[c.flag]) cells[c.map][c.x][c.y] = c.value;
        static bool seen[3][64][64];
        std::memset(seen, 0, sizeof seen);
        std::vector<std::tuple<int, int, int>> todo = {{w_.startMap, w_.startX, w_.startY}};
        seen[w_.startMap][w_.startX][w_.startY] = true;
        const int code = 33 + s;
        while (!todo.empty()) {
            auto [m, x, y] = todo.back();
            todo.pop_back();
            const uint8_t here = cells[m][x][y];
            if ((here & 0x7f) == code) return true;
            auto visit = [&](int vm, int vx, int vy) {
                if (vx < 0 || vy < 0 || vx > 63 || vy > 63 || seen[vm][vx][vy] || (cells[vm][vx][vy] & 0x80))
                    return;
                seen[vm][vx][vy] = true;
                todo.emplace_back(vm, vx, vy);
            };
            if (here == 9 && m != 2 && cells[1 - m][x][y] == 9) visit(1 - m, x, y);
            if (here == 127 && m != 1 && cells[2 - m][x][y] == 127) visit(2 - m, x, y);
            visit(m, x - 1, y);
            visit(m, x + 1, y);
            visit(m, x, y - 1);
            visit(m, x, y + 1);
        }
        return false;
    }

    const StoryWorld& w_;
    const FanRules& rules_;
    Reach& reach_;
    int script_ = -1;
    std::vector<int> rel_;
    std::map<uint32_t, bool> talkable_;
    std::set<int32_t> opening_, early_;
    std::vector<std::pair<int, uint32_t>> nodes_;
    std::vector<std::vector<Edge>> edges_;
};

}  // namespace

std::vector<std::string> JudgeFanPlaces(const StoryWorld& world, const FanRules& rules,
                                        const std::vector<FanPlace>& places) {
    Reach reach(world);
    reach.Run();
    FanJudge judge(world, rules, reach);
    // One script at a time, so that its states are explored once.
    std::vector<size_t> order(places.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // stable_sort groups places by script while keeping their order within a script, so each
    // script is prepared once. Answers still go to each place's own index.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return places[a].script < places[b].script; });
    std::vector<std::string> out(places.size());
    for (size_t i : order) {
        const FanPlace& p = places[i];
        // An empty answer means the place passes.
        if (p.script < 0 || p.script >= 64)
            out[i] = "no such script";
        else if (p.script < kTalkScripts)
            out[i] = judge.JudgeTalk(p.script, p.label);
        else
            out[i] = p.label == 0 ? judge.JudgeStep(p.script) : "a step-on script has only page 0";
    }
    return out;
}

// Gives a page's text bytes and the names of the items it names. Unknown scripts, missing labels,
// and empty or condition pages give an empty string. When a label occurs twice, the later slot
// wins.
std::string PageWords(const uint8_t* scripts, int script, int32_t label,
                      const std::vector<std::string>& itemNames) {
    if (script < 0 || script >= 64) return "";
    const uint8_t* area = scripts + kAreaSize * script;
    int index = -1;
    if (script < kTalkScripts) {
        for (int i = 0; i < kPages; ++i)
            if (Read32(area + 4 * i) == label) index = i;
    } else if (label == 0) {
        index = 0;
    }
    if (index < 0) return "";
    const uint8_t* p = area + 512 + 512 * index;
    const int32_t first = Read32(p);
    if (first >= 0 && first <= 2) return "";
    std::string out;
    size_t pos = 0;
    while (pos + 4 <= 512) {
        const int32_t op = Read32(p + pos);
        if (op == 0) break;
        if (op == 4 || op == 5 || op == 9) {
            pos += 4;
            continue;
        }
        if (op == 3 || op == 6 || op == 7 || op == 8 || op == 10 || op == 11 || op == 12) {
            if (pos + 12 > 512) break;
            const int b = static_cast<int8_t>(p[pos + 5]);
            if (op == 10 && b >= 0 && static_cast<size_t>(b) < itemNames.size()) out += itemNames[b];
            pos += 12;
            continue;
        }
        // The pair 0x81 0x40 is left out; every other two-byte pair is copied as it stands.
        if (!(p[pos] == 0x81 && p[pos + 1] == 0x40)) out.append(reinterpret_cast<const char*>(p + pos), 2);
        pos += 2;
    }
    return out;
}
