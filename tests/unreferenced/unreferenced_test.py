#!/usr/bin/env python3
"""The reading of the linker's list of dropped sections and of the kept list."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unreferenced  # noqa: E402


def found_file(lines):
    handle = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
    handle.write("".join(line + "\n" for line in lines))
    handle.close()
    return handle.name


class UnreferencedTest(unittest.TestCase):
    def test_names(self):
        cases = [
            # demangled, the name the check uses
            ("void oxbrow::Fill<int>(int)", "oxbrow::Fill<int>(int)"),
            ("oxbrow::TA* oxbrow::Make<oxbrow::TA>(std::map<int, int> const&)",
             "oxbrow::Make<oxbrow::TA>(std::map<int, int> const&)"),
            ("oxbrow::TA::operator<(oxbrow::TA const&) const", "oxbrow::TA::operator<(oxbrow::TA const&) const"),
            ("bool oxbrow::operator< <int>(oxbrow::TB<int> const&)", "oxbrow::operator< <int>(oxbrow::TB<int> const&)"),
            ("oxbrow::TA::Name[abi:cxx11]() const [clone .constprop.0]", "oxbrow::TA::Name() const"),
            ("non-virtual thunk to oxbrow::TA::~TA()", "oxbrow::TA::~TA()"),
        ]
        for demangled, name in cases:
            with self.subTest(demangled):
                self.assertEqual(unreferenced.normal_name(demangled), name)

    def test_only_functions_of_ours_dropped_whole_are_listed(self):
        found = found_file([
            # The base-object destructor dropped, the complete-object one kept: in use.
            ".text._ZN6oxbrow2TAD2Ev\tCMakeFiles/oxbrow_core.dir/Commun/A.cpp.o",
            "(kept)\t_ZN6oxbrow2TAD1Ev",
            # Dropped whole, with a clone and a lambda inside.
            ".text._ZN6oxbrow4DeadEi\tCMakeFiles/oxbrow_core.dir/Commun/A.cpp.o",
            ".text._ZN6oxbrow4DeadEi.constprop.0\tCMakeFiles/oxbrow_core.dir/Commun/A.cpp.o",
            ".text._ZZN6oxbrow4DeadEiENKUlvE_clEv\tCMakeFiles/oxbrow_core.dir/Commun/A.cpp.o",
            # A group's section, named with its signature.
            ".text._ZN6oxbrow2TB3GetEv[_ZN6oxbrow2TB3GetEv]\tCMakeFiles/oxbrow_client.dir/Client/windows/B.cpp.o",
            # Not ours: the standard library's, even when it takes our types.
            ".text._ZSt4swapIN6oxbrow2TAEEvRT_S3_\tCMakeFiles/oxbrow_core.dir/Commun/A.cpp.o",
            ".text._Z4mainv\tCMakeFiles/oxbrow_program.dir/Client/Oxbrow.cpp.o",
        ])
        try:
            names = unreferenced.our_functions(found)
        finally:
            os.unlink(found)
        self.assertEqual(names, {
            "oxbrow::Dead(int)": {"Commun/A.cpp"},
            "oxbrow::Dead(int)::{lambda()#1}::operator()() const": {"Commun/A.cpp"},
            "oxbrow::TB::Get()": {"Client/windows/B.cpp"},
        })

    def test_kept_entries(self):
        kept = found_file([
            "## a reason",
            "oxbrow::Dead  # every overload and its lambdas",
            "oxbrow::TB::*",
            "oxbrow::Other(int)::{lambda()#1}::operator()() const",
        ])
        try:
            entries = [entry for _, entry in unreferenced.read_kept(kept)]
        finally:
            os.unlink(kept)
        self.assertEqual(entries, ["oxbrow::Dead", "oxbrow::TB::*",
                                   "oxbrow::Other(int)::{lambda()#1}::operator()() const"])
        cases = [
            ("oxbrow::Dead", "oxbrow::Dead(int)", True),
            ("oxbrow::Dead", "oxbrow::Dead(int)::{lambda()#1}::operator()() const", True),
            ("oxbrow::Dead", "oxbrow::DeadEnd(int)", False),
            ("oxbrow::TB::*", "oxbrow::TB::Get()", True),
            ("oxbrow::TB::*", "oxbrow::TBC::Get()", False),
            ("oxbrow::Dead(int)", "oxbrow::Dead(long)", False),
        ]
        for entry, name, kept_it in cases:
            with self.subTest(entry=entry, name=name):
                self.assertEqual(unreferenced.keeps(entry, name), kept_it)


if __name__ == "__main__":
    unittest.main()
