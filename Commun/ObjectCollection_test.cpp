#include "Commun/ObjectCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Commun/Exception.h"

namespace oxbrow {
namespace {

// A model object that records its own destruction.
struct Probe : TModelObject {
    Probe(int id, std::vector<int>* freed) : Id(id), Freed(freed) {}
    ~Probe() override {
        if (Freed != nullptr)
            Freed->push_back(Id);
    }
    std::string ClassName() const override { return "Probe"; }
    int Id;
    std::vector<int>* Freed;
};

int IdOf(TModelObject* object) {
    return object == nullptr ? -1 : static_cast<Probe*>(object)->Id;
}

// Adds fillers "f0", "f1", ... until the collection holds `count` pairs.
void FillTo(TObjectCollection& c, int count, std::vector<int>* freed = nullptr) {
    for (int i = c.Count(); i < count; ++i)
        c.Add("f" + std::to_string(i), freed != nullptr ? new Probe(1000 + i, freed) : nullptr);
}

// Keeps objects with an odd id alive on Delete and Clear.
class KeepOddCollection : public TObjectCollection {
public:
    KeepOddCollection() : TObjectCollection(1) {}
    ~KeepOddCollection() override { Clear(); }
    bool CanFree(TModelObject* object) const override { return IdOf(object) % 2 == 0; }
};

TEST(ObjectCollection, IndexIsBuiltByTheAddThatPassesFiftyPairs) {
    TObjectCollection c;
    FillTo(c, 50);
    EXPECT_FALSE(c.HasIndex());
    c.Add("k", nullptr);
    EXPECT_TRUE(c.HasIndex());

    // Insert never builds one, however many pairs; the next Add does.
    TObjectCollection d;
    FillTo(d, 50);
    for (int i = 0; i < 10; ++i)
        d.Insert(0, "i" + std::to_string(i), nullptr);
    EXPECT_EQ(60, d.Count());
    EXPECT_FALSE(d.HasIndex());
    d.AddAll(TObjectCollection());
    EXPECT_FALSE(d.HasIndex());
    d.Add("x", nullptr);
    EXPECT_TRUE(d.HasIndex());

    // The index outlives Clear and a fall below 51 pairs; after DropIndex an Add below the
    // threshold builds none.
    while (d.Count() > 3)
        d.Delete(0);
    EXPECT_TRUE(d.HasIndex());
    d.Clear();
    EXPECT_TRUE(d.HasIndex());
    EXPECT_EQ(nullptr, d.FindByKey("x"));
    d.DropIndex();
    FillTo(d, 50);
    EXPECT_FALSE(d.HasIndex());
}

TEST(ObjectCollection, KeysCompareExactlyByteForByte) {
    for (int size : {0, 60}) {
        SCOPED_TRACE(size);
        TObjectCollection c;
        FillTo(c, size);
        Probe lower(1, nullptr), upper(2, nullptr), accented(3, nullptr);
        c.Add("a", &lower);
        c.Add("A", &upper);
        c.Add("\xE9", &accented);
        EXPECT_EQ(&lower, c.FindByKey("a"));
        EXPECT_EQ(&upper, c.FindByKey("A"));
        EXPECT_EQ(&accented, c.FindByKey("\xE9"));
        EXPECT_FALSE(c.ContainsKey("\xC9"));
        EXPECT_FALSE(c.ContainsKey("a "));
    }

    TObjectCollection c;
    for (const char* key : {"b", "\xE9", "a", "ab", "B", ""})
        c.Add(key, nullptr);
    c.Sort();
    std::vector<std::string> keys;
    for (int i = 0; i < c.Count(); ++i)
        keys.push_back(c.KeyAt(i));
    EXPECT_EQ((std::vector<std::string>{"", "B", "a", "ab", "b", "\xE9"}), keys);
}

TEST(ObjectCollection, RepeatedKeysFollowTheWayTheIndexWasBuilt) {
    Probe first(1, nullptr), second(2, nullptr), third(3, nullptr);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<TObjectCollection>()> make;
        int fillers; // pairs added before the repeated key
        int expected;
    };
    const Case cases[] = {
        {"no index", [] { return std::make_unique<TObjectCollection>(); }, 0, 1},
        {"automatic index, repeats before it", [] { return std::make_unique<TObjectCollection>(); }, 0, 3},
        {"automatic index, repeats after it", [] { return std::make_unique<TObjectCollection>(); }, 55, 3},
        {"index without duplicates", [] { return std::make_unique<TObjectCollection>(0, true, true, false); },
         0, 1},
        {"index with duplicates", [] { return std::make_unique<TObjectCollection>(0, true, true, true); }, 0,
         3},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto c = test.make();
        FillTo(*c, test.fillers);
        c->Add("k", &first);
        c->Add("k", &second);
        c->Add("k", &third);
        if (std::string(test.name) == "automatic index, repeats before it")
            FillTo(*c, 60);
        EXPECT_EQ(test.expected, IdOf(c->FindByKey("k")));
        EXPECT_TRUE(c->ContainsKey("k"));
        // The main list holds every pair; IndexOf, Extract and Replace take its first one.
        EXPECT_EQ(test.fillers, c->IndexOf("k"));
        EXPECT_EQ(&first, c->Extract("k"));
        c->Replace("k", &first);
        EXPECT_EQ(&first, c->ObjectAt(test.fillers));
        EXPECT_EQ(&third, c->ObjectAt(test.fillers + 1));
    }
}

// Removing or replacing one of several pairs with the same key leaves in the index exactly the
// pairs of the main list: a lookup never returns an object that was taken out or freed.
TEST(ObjectCollection, IndexFollowsTheMainListWhenKeysRepeat) {
    {
        // Automatic index: Remove takes the first pair; the lookup still gives the newest.
        std::vector<int> freed;
        TObjectCollection c(1);
        FillTo(c, 51, &freed);
        c.Add("k", new Probe(1, &freed));
        c.Add("k", new Probe(2, &freed));
        c.Add("k", new Probe(3, &freed));
        c.Remove("k");
        EXPECT_EQ((std::vector<int>{1}), freed);
        EXPECT_EQ(3, IdOf(c.FindByKey("k")));
        c.Delete(c.Count() - 1);
        EXPECT_EQ(2, IdOf(c.FindByKey("k")));
        // Replacing the remaining pair updates its own index entry.
        c.ReplaceAt(c.IndexOf("k"), new Probe(4, &freed));
        EXPECT_EQ(4, IdOf(c.FindByKey("k")));
        c.Remove("k");
        EXPECT_EQ(nullptr, c.FindByKey("k"));
        EXPECT_FALSE(c.ContainsKey("k"));
    }
    {
        // Automatic index: replacing an older pair leaves the newest one first.
        std::vector<int> freed;
        TObjectCollection c(1);
        FillTo(c, 51, &freed);
        c.Add("k", new Probe(1, &freed));
        c.Add("k", new Probe(2, &freed));
        c.ReplaceAt(c.IndexOf("k"), new Probe(9, &freed));
        EXPECT_EQ((std::vector<int>{1}), freed);
        EXPECT_EQ(2, IdOf(c.FindByKey("k")));
        c.Delete(c.Count() - 1);
        EXPECT_EQ(9, IdOf(c.FindByKey("k")));
    }
    {
        // Index without duplicates: it keeps the first pair added; when that pair goes, the
        // earliest one left takes its place, and other pairs come and go without touching it.
        std::vector<int> freed;
        TObjectCollection c(1, true, true, false);
        c.Add("k", new Probe(1, &freed));
        c.Add("k", new Probe(2, &freed));
        c.Add("k", new Probe(3, &freed));
        c.Delete(2);
        EXPECT_EQ(1, IdOf(c.FindByKey("k")));
        c.ReplaceAt(1, new Probe(4, &freed));
        EXPECT_EQ(1, IdOf(c.FindByKey("k")));
        c.ReplaceAt(0, new Probe(5, &freed));
        EXPECT_EQ(5, IdOf(c.FindByKey("k")));
        c.Remove("k");
        EXPECT_EQ(4, IdOf(c.FindByKey("k")));
        c.Insert(0, "k", new Probe(6, &freed));
        EXPECT_EQ(4, IdOf(c.FindByKey("k")));
        c.Delete(1);
        EXPECT_EQ(6, IdOf(c.FindByKey("k")));
        EXPECT_EQ((std::vector<int>{3, 2, 1, 5, 4}), freed);
    }
}

// Random operations over a handful of keys on an owning collection: after each step every
// lookup agrees with the main list (the sanitizer build also catches any freed object that a
// lookup hands back).
TEST(ObjectCollection, LookupsAgreeWithTheMainListUnderRandomChanges) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        std::mt19937 random(20240 + mode);
        TObjectCollection c(1, mode != 0, true, mode == 2);
        const std::vector<std::string> keys = {"a", "b", "c", "d", "e", "f", "g"};
        int nextId = 0;
        auto randomKey = [&] { return keys[random() % keys.size()]; };
        for (int step = 0; step < 4000; ++step) {
            const int count = c.Count();
            switch (random() % 10) {
            case 0:
            case 1:
            case 2:
                c.Add(randomKey(), new Probe(nextId++, nullptr));
                break;
            case 3:
                c.Insert(static_cast<int>(random() % (count + 1)), randomKey(), new Probe(nextId++, nullptr));
                break;
            case 4:
                c.Delete(count == 0 ? 0 : static_cast<int>(random() % count));
                break;
            case 5:
                c.Remove(randomKey());
                break;
            case 6:
                if (count > 0) {
                    const int position = static_cast<int>(random() % count);
                    c.ReplaceAt(position,
                                random() % 4 == 0 ? c.ObjectAt(position) : new Probe(nextId++, nullptr));
                }
                break;
            case 7:
                delete c.ExtractAt(count == 0 ? 0 : static_cast<int>(random() % count));
                break;
            case 8:
                if (random() % 2 == 0)
                    c.Sort();
                else if (random() % 20 == 0)
                    c.Clear();
                break;
            case 9:
                if (mode == 0 && random() % 8 == 0)
                    c.DropIndex();
                break;
            }
            for (const std::string& key : keys) {
                TModelObject* found = c.FindByKey(key);
                ASSERT_EQ(c.IndexOf(key) >= 0, found != nullptr) << "step " << step << " key " << key;
                ASSERT_EQ(found != nullptr, c.ContainsKey(key));
                if (found == nullptr)
                    continue;
                bool held = false;
                for (int i = 0; i < c.Count() && !held; ++i)
                    held = c.KeyAt(i) == key && c.ObjectAt(i) == found;
                ASSERT_TRUE(held) << "step " << step << " key " << key;
            }
        }
    }
}

// Runs taken from the front at once: the pairs come in order, nothing is freed but by DeleteFirst
// (and only what CanFree allows), and lookups of every index kind then meet the earliest pair left.
TEST(ObjectCollection, RunsTakenFromTheFrontKeepOrderIndexAndOwnership) {
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        std::vector<int> freed;
        TObjectCollection c(1, mode != 0, true, mode == 2);
        c.Add("k", new Probe(0, &freed));
        c.Add("a", new Probe(1, &freed));
        c.Add("b", new Probe(2, &freed));
        c.Add("k", new Probe(3, &freed));
        FillTo(c, 60, &freed);
        auto taken = c.ExtractFirst(2);
        ASSERT_EQ(taken.size(), 2u);
        EXPECT_EQ(taken[0].first, "k");
        EXPECT_EQ(IdOf(taken[0].second), 0);
        EXPECT_EQ(taken[1].first, "a");
        for (auto& [key, object] : taken)
            delete object;
        EXPECT_EQ(c.Count(), 58);
        EXPECT_EQ(IdOf(c.FindByKey("k")), 3);
        EXPECT_EQ(c.FindByKey("a"), nullptr);
        EXPECT_EQ(IdOf(c.FindByKey("f59")), 1059);

        c.DeleteFirst(2); // "b" and the second "k"
        EXPECT_EQ(c.FindByKey("k"), nullptr);
        EXPECT_EQ(IdOf(c.ObjectAt(0)), 1004);
        EXPECT_TRUE(c.ExtractFirst(0).empty());
        EXPECT_TRUE(c.ExtractFirst(-1).empty());

        TObjectCollection into(1);
        into.Add("x", new Probe(9, &freed));
        into.TakeAll(c);
        EXPECT_EQ(c.Count(), 0);
        EXPECT_EQ(c.FindByKey("f4"), nullptr);
        ASSERT_EQ(into.Count(), 57);
        EXPECT_EQ(into.KeyAt(1), "f4");
        EXPECT_EQ(IdOf(into.FindByKey("f59")), 1059);
        EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), freed);
        auto all = into.ExtractFirst(100);
        EXPECT_EQ(into.Count(), 0);
        ASSERT_EQ(all.size(), 57u);
        EXPECT_EQ(freed.size(), 4u); // the caller frees what it extracted
        for (auto& [key, object] : all)
            delete object;
        EXPECT_EQ(freed[4], 9);
    }
    std::vector<int> freed;
    KeepOddCollection keeping;
    Probe* odd = new Probe(1, &freed);
    keeping.Add("a", new Probe(2, &freed));
    keeping.Add("b", odd);
    keeping.Add("c", new Probe(4, &freed));
    keeping.DeleteFirst(2);
    EXPECT_EQ((std::vector<int>{2}), freed);
    EXPECT_EQ(keeping.Count(), 1);
    delete odd;
}

TEST(ObjectCollection, OwningModeFreesWhatCanFreeAllows) {
    std::vector<int> freed;
    Probe* kept = new Probe(1, &freed);
    Probe* alsoKept = new Probe(3, &freed);
    {
        KeepOddCollection c;
        c.Add("kept", kept);
        c.Add("freed", new Probe(2, &freed));
        c.Add("nil", nullptr);
        c.Add("alsoKept", alsoKept);
        c.Add("replaced", new Probe(5, &freed));
        c.Add("cleared", new Probe(6, &freed));

        // Delete removes the pair but leaves a refused object alive.
        c.Remove("kept");
        EXPECT_FALSE(c.ContainsKey("kept"));
        c.Remove("freed");
        c.Remove("nil");
        EXPECT_EQ((std::vector<int>{2}), freed);

        // ReplaceAt frees the old object without asking CanFree.
        c.Replace("replaced", new Probe(8, &freed));
        EXPECT_EQ((std::vector<int>{2, 5}), freed);

        // Clear (here from the subclass's destructor) frees only what CanFree allows.
    }
    EXPECT_EQ((std::vector<int>{2, 5, 8, 6}), freed);
    delete kept;
    delete alsoKept;
}

TEST(ObjectCollection, NonOwningModeFreesNothing) {
    std::vector<int> freed;
    Probe a(1, &freed), b(2, &freed), c3(3, &freed);
    {
        TObjectCollection c(0);
        FillTo(c, 60);
        c.Add("a", &a);
        c.Add("b", &b);
        c.ReplaceAt(c.IndexOf("a"), &c3);
        c.Remove("b");
        c.Clear();
        EXPECT_EQ(0, c.Count());
        c.Add("c", &c3);
    }
    EXPECT_TRUE(freed.empty());
}

TEST(ObjectCollection, ReplaceAtWithTheObjectAlreadyStoredKeepsIt) {
    for (int size : {0, 60}) {
        SCOPED_TRACE(size);
        std::vector<int> freed;
        {
            TObjectCollection c(1);
            FillTo(c, size, &freed);
            Probe* object = new Probe(1, &freed);
            c.Add("k", object);
            c.ReplaceAt(c.IndexOf("k"), object);
            c.Replace("k", object);
            EXPECT_TRUE(freed.empty());
            EXPECT_EQ(object, c.FindByKey("k"));
            EXPECT_EQ("Probe", c.FindByKey("k")->ClassName());
        }
        // Freed once, with the collection.
        EXPECT_EQ(1, std::count(freed.begin(), freed.end(), 1));
    }
}

TEST(ObjectCollection, BadPositionsRaiseTheListIndexErrorAndChangeNothing) {
    TObjectCollection c;
    c.Add("a", nullptr);
    c.Add("b", nullptr);
    struct Case {
        const char* message;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"List index out of bounds (-1)", [&] { c.KeyAt(-1); }},
        {"List index out of bounds (2)", [&] { c.KeyAt(2); }},
        {"List index out of bounds (2)", [&] { c.ObjectAt(2); }},
        {"List index out of bounds (2)", [&] { c.ReplaceAt(2, nullptr); }},
        {"List index out of bounds (3)", [&] { c.Insert(3, "x", nullptr); }},
        {"List index out of bounds (-1)", [&] { c.Insert(-1, "x", nullptr); }},
        {"List index out of bounds (-1)", [&] { c.Replace("absent", nullptr); }},
    };
    for (const Case& test : cases) {
        try {
            test.call();
            ADD_FAILURE() << "no error for " << test.message;
        } catch (const EListError& e) {
            EXPECT_STREQ(test.message, e.what());
        }
    }
    // Out-of-range removals do nothing.
    EXPECT_EQ(nullptr, c.ExtractAt(-1));
    EXPECT_EQ(nullptr, c.ExtractAt(2));
    EXPECT_EQ(nullptr, c.Extract("absent"));
    c.Delete(5);
    c.Remove("absent");
    c.Insert(2, "c", nullptr);
    ASSERT_EQ(3, c.Count());
    EXPECT_EQ("a", c.KeyAt(0));
    EXPECT_EQ("c", c.KeyAt(2));
}

TEST(ObjectCollection, AddAllSharesAndAssignReplaces) {
    Probe a(1, nullptr), b(2, nullptr), x(3, nullptr);
    TObjectCollection source;
    source.Add("a", &a);
    source.Add("b", &b);
    TObjectCollection target;
    target.Add("x", &x);
    target.AddAll(source);
    ASSERT_EQ(3, target.Count());
    EXPECT_EQ(&a, target.ObjectAt(1));
    EXPECT_EQ("b", target.KeyAt(2));
    target.Assign(source);
    ASSERT_EQ(2, target.Count());
    EXPECT_EQ(&a, target.ObjectAt(0));
    EXPECT_EQ(nullptr, target.FindByKey("x"));
    target.AddAll(target);
    ASSERT_EQ(4, target.Count());
    EXPECT_EQ(&b, target.ObjectAt(3));
}

TEST(ObjectCollection, CustomSortComparesPositionsOfTheCollection) {
    TObjectCollection c;
    FillTo(c, 55);
    std::vector<Probe> probes;
    probes.reserve(4);
    for (int id : {3, 1, 4, 2})
        probes.emplace_back(id, nullptr);
    c.Clear();
    for (Probe& probe : probes)
        c.Add("p" + std::to_string(probe.Id), &probe);
    // Descending by object.
    c.CustomSort([](const TObjectCollection& list, int a, int b) {
        return IdOf(list.ObjectAt(b)) - IdOf(list.ObjectAt(a));
    });
    std::vector<int> ids;
    for (int i = 0; i < c.Count(); ++i)
        ids.push_back(IdOf(c.ObjectAt(i)));
    EXPECT_EQ((std::vector<int>{4, 3, 2, 1}), ids);
    EXPECT_EQ("p4", c.KeyAt(0));
    // The index still finds every pair.
    EXPECT_TRUE(c.HasIndex());
    EXPECT_EQ(2, IdOf(c.FindByKey("p2")));

    // A comparison that is not a consistent order never takes the sort out of the list.
    std::mt19937 random(7);
    TObjectCollection big;
    FillTo(big, 500);
    big.CustomSort([&](const TObjectCollection&, int, int) { return static_cast<int>(random() % 3) - 1; });
    EXPECT_EQ(500, big.Count());
}

} // namespace
} // namespace oxbrow
