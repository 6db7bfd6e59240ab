#!/usr/bin/python3
"""Checks our cross tabs and significance tests against pandas and scipy on generated data.

Usage: crosstab_peer.py <oxbrow_tests binary>. The binary writes the data and its results (the
disabled test CrossTabPeer.DISABLED_WritePeerData); this script recomputes everything with pandas
and scipy and compares."""
import json
import math
import os
import subprocess
import sys
import tempfile
import warnings

import numpy as np
import pandas as pd
from scipy import stats

TOL = 1e-9
failures = []


def check(what, ours, theirs, relative=False):
    if theirs is None or (isinstance(theirs, float) and math.isnan(theirs)):
        theirs = 0.0
    scale = max(abs(theirs), 1e-300) if relative else 1.0
    if abs(ours - theirs) / scale > TOL:
        failures.append(f"{what}: ours {ours!r}, peer {theirs!r}")


def table_check(name, table, peer):
    """Compares a value table [y][x] with a pandas frame indexed by x label, columns y label."""
    xs, ys, values = table["x"], table["y"], table["values"]
    if len(values) != len(ys) or any(len(row) != len(xs) for row in values):
        failures.append(f"{name}: table shape {len(values)}x{len(values[0]) if values else 0} "
                        f"for {len(ys)} rows and {len(xs)} columns")
        return
    for i, y in enumerate(ys):
        for j, x in enumerate(xs):
            expected = 0.0
            if x in peer.index and y in peer.columns:
                expected = float(peer.loc[x, y])
            check(f"{name}[{x},{y}]", values[i][j], expected)


def leaf_paths(heads):
    """The label path of each leaf, by position, from heads given as [name, position, depth]."""
    stack, paths = [], {}
    for name, position, depth in heads:
        stack = stack[:depth] + [name]
        if position not in paths or len(stack) > len(paths[position]):
            paths[position] = list(stack)
    return [paths[position] for position in sorted(paths)]


def nested_check(df, nested):
    """Q2 with Q4 nested by Q1 (types 1, 2, 5 to 9) or by the typed number N (3 mean, 4 sum),
    totals and sub-totals shown, empty rows and columns hidden: weighted, each cell equals pandas
    with the weights; with every weight 1, it equals the unweighted table."""
    def x_mask(path):
        if path == ["Total"]:
            return pd.Series(True, index=df.index)
        mask = df.q2 == path[0]
        if len(path) > 1 and path[1] == "No Answers":
            mask &= df.q4.isna()
        elif len(path) > 1 and path[1] != "Subtotal":
            mask &= df.q4 == path[1]
        return mask

    def y_mask(path):
        return pd.Series(True, index=df.index) if path == ["Total"] else df.q1 == path[-1]

    # The leaves a table shows: every answer, "No Answers" and sub-total that holds someone, and
    # the totals.
    expected_x = []
    for b in sorted(df.q2.unique(), key=lambda t: int(t[1:])):
        inner = df[df.q2 == b]
        expected_x += [[b, d] for d in sorted(inner.q4.dropna().unique(), key=lambda t: int(t[1:]))]
        if inner.q4.isna().any():
            expected_x.append([b, "No Answers"])
        expected_x.append([b, "Subtotal"])
    expected_x.append(["Total"])
    expected_y = [[a] for a in sorted(df.q1.unique(), key=lambda t: int(t[1:]))] + [["Total"]]

    for type_text, runs in nested.items():
        display = int(type_text)
        for run in ("weighted", "unit", "unweighted"):
            table = runs[run]
            xs, ys, values = leaf_paths(table["x"]), leaf_paths(table["y"]), table["values"]
            name = f"nested type {display} {run}"
            if xs != expected_x:
                failures.append(f"{name}: rows {xs} where {expected_x} hold respondents")
                continue
            if display not in (3, 4) and ys != expected_y:
                failures.append(f"{name}: columns {ys} where {expected_y} hold respondents")
                continue
            w = df.w if run == "weighted" else pd.Series(1.0, index=df.index)

            def count(xp, yp):
                return float(w[x_mask(xp) & y_mask(yp)].sum())

            for i, yp in enumerate(ys):
                for j, xp in enumerate(xs):
                    if display in (3, 4):
                        valid = x_mask(xp) & df.n.notna()
                        total = float((w[valid] * df.n[valid]).sum())
                        weight = float(w[valid].sum())
                        expected = total if display == 4 else (total / weight if weight else 0.0)
                    else:
                        c = count(xp, yp)
                        if display == 1:
                            expected = c
                        else:
                            base = {2: count(["Total"], ["Total"]), 7: count(["Total"], ["Total"]),
                                    5: count(xp, ["Total"]), 8: count(xp, ["Total"]),
                                    6: count(["Total"], yp), 9: count(["Total"], yp)}[display]
                            expected = c / base * 100 if base else 0.0
                    check(f"{name}[{'/'.join(xp)},{'/'.join(yp)}]", values[i][j], expected)
        unit, plain = runs["unit"], runs["unweighted"]
        if unit != plain:
            failures.append(f"nested type {display}: unit weights differ from the unweighted table")


def number_frequency_check(df, tables):
    """Frequency tables of the typed number V shown as its mean (3) or sum (4), its values listed
    by value or not: with every weight 1 both tables equal the unweighted ones; weighted, the
    second table counts each column's respondents by their weights and gives their share of the
    table's respondents; the value table holds the weighted mean or sum."""
    for key, runs in tables.items():
        display = int(key.split()[0])
        unit, plain, weighted = runs["unit"], runs["unweighted"], runs["weighted"]
        for part in ("values", "second"):
            if unit[part] != plain[part]:
                failures.append(f"number frequencies {key}: with unit weights the {part} "
                                f"{unit[part]} differ from the unweighted {plain[part]}")
        for run, table in (("weighted", weighted), ("unweighted", plain)):
            w = df.w if run == "weighted" else pd.Series(1.0, index=df.index)
            masks = [df.v.isna() if name == "No Answers" else df.v.notna() for name in table["x"]]
            base = float(w[np.logical_or.reduce(masks)].sum())
            for j, (name, mask) in enumerate(zip(table["x"], masks)):
                what = f"number frequencies {key} {run}"
                count = float(w[mask].sum())
                check(f"{what} count [{name}]", table["second"][0][j], count)
                check(f"{what} % [{name}]", table["second"][1][j], count / base * 100 if base else 0.0)
                total = 0.0 if name == "No Answers" else float((w[mask] * df.v[mask]).sum())
                value = total if display == 4 else (total / count if count and total else 0.0)
                check(f"{what} value [{name}]", table["values"][0][j], value)


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "peer.json")
        env = dict(os.environ, OXBROW_PEER_OUT=out)
        subprocess.run([binary, "--gtest_also_run_disabled_tests",
                        "--gtest_filter=CrossTabPeer.DISABLED_WritePeerData"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        with open(out) as f:
            ours = json.load(f)

    df = pd.DataFrame(ours["data"])
    for column in ("n", "m", "k", "v"):
        df[column] = pd.to_numeric(df[column])

    nested_check(df, ours["nested"])
    number_frequency_check(df, ours["numberFrequencies"])

    counts = pd.crosstab(df.q1, df.q2)
    table_check("counts", ours["counts"], counts)
    table_check("row %", ours["rowPercent"], pd.crosstab(df.q1, df.q2, normalize="index") * 100)
    table_check("column %", ours["columnPercent"], pd.crosstab(df.q1, df.q2, normalize="columns") * 100)

    for key, column in (("means", "n"), ("equalMeans", "k")):
        result = ours[key]
        grouped = df.groupby("q1")[column]
        means, sds = grouped.mean(), grouped.std(ddof=1)
        for j, x in enumerate(result["x"]):
            check(f"{key} mean {x}", result["values"][0][j], float(means.get(x, 0.0)))
            check(f"{key} sd {x}", result["sd"][j], float(sds.get(x, 0.0)))

    chi2, p, dof, _ = stats.chi2_contingency(counts.values, correction=False)
    result = ours["chi2"]
    check("chi-square", result["statistic"], chi2, relative=True)
    check("chi-square p", result["p"], p, relative=True)
    check("chi-square dof", result["dof"], dof)
    table_check("chi-square table", result["table"], counts)

    # An address-book variable (the respondents' region) and a variable banding Q1's answers
    # through a recoded question.
    table_check("address-book counts", ours["regionCounts"], pd.crosstab(df.region, df.q2))
    table_check("recoded counts", ours["bandCounts"], pd.crosstab(df.band, df.q2))

    single = pd.crosstab(df.q3, df.q2)
    chi2, p, dof, _ = stats.chi2_contingency(single.values, correction=False)
    result = ours["singleCategory"]
    check("single category chi-square", result["statistic"], chi2)
    check("single category p", result["p"], p)
    check("single category dof", result["dof"], dof)
    table_check("single category table", result["table"], single)

    valid = df.dropna(subset=["n"])
    groups = [valid[valid.q1 == label].n.values for label in ours["anova"]["groups"]]
    f, p = stats.f_oneway(*groups)
    check("ANOVA F", ours["anova"]["F"], f, relative=True)
    check("ANOVA p", ours["anova"]["p"], p, relative=True)
    everyone = np.concatenate(groups)
    for label, group, t in zip(ours["anova"]["groups"], groups, ours["anova"]["t"]):
        peer = stats.ttest_ind(group, everyone, equal_var=True)
        check(f"t {label}", t["t"], peer.statistic, relative=True)
        check(f"t p {label}", t["p"], peer.pvalue / 2, relative=True)

    # All values equal: scipy's F is undefined; ours is 0 and not significant.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        f, _ = stats.f_oneway(*[valid[valid.q1 == label].k.values for label in ours["equalAnova"]["groups"]])
    if not math.isnan(f) or ours["equalAnova"]["F"] != 0 or ours["equalAnova"]["significant"]:
        failures.append(f"equal values ANOVA: ours F {ours['equalAnova']['F']}, peer {f}")

    pairs = df.dropna(subset=["n", "m"])
    r, p = stats.pearsonr(pairs.n, pairs.m)
    result = ours["correlation"]
    check("correlation r", result["r"], r, relative=True)
    check("correlation p", result["p"], p, relative=True)
    check("correlation F", result["F"], r * r * (len(pairs) - 2) / (1 - r * r), relative=True)
    check("correlation points", result["points"], len(pairs))
    line = stats.linregress(pairs.n, pairs.m)
    check("slope", result["slope"], line.slope, relative=True)
    check("intercept", result["intercept"], line.intercept, relative=True)

    if failures:
        print("\n".join(failures[:40]))
        print(f"{len(failures)} difference(s)")
        return 1
    print("cross tabs and tests agree with pandas and scipy")
    return 0


if __name__ == "__main__":
    sys.exit(main())
