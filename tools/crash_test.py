#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments while it saves, again and again, and checks after every kill that
the preferences load whole and that nothing saved before was lost.

Usage: python3 tools/crash_test.py [--game build/snowlane] [--kills 500] [--seed 1]

Each round starts the headless game with the bot playing (it saves its coins every ten seconds of game time, which
headless is many times a second) on one data folder, kills it after a random 5 to 400 ms, and then checks:
prefs.json is a JSON object of integers holding every key it held before, its coins never go down, they are at least
what the last save the trace shows had, and no file was set aside as corrupt. leaderboard.json, once there, is a
board as the game writes it whose best score never goes down. In one round of five a second game is started on the
same folder while the first runs: it must be refused (exit 1) and touch nothing of the first's. Exits 1 on the
first failure.
"""

import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time


def last_traced_save_coins(trace_path):
    """The coins of the last save the trace shows (it is buffered, so it may lag behind what was saved)."""
    coins = None
    saved = None
    try:
        with open(trace_path, "rb") as f:
            for raw in f:
                try:
                    ev = json.loads(raw)
                except ValueError:
                    break  # the line the kill cut short
                if ev.get("ev") == "pref" and ev.get("key") == "Coins":
                    coins = ev.get("value")
                elif ev.get("ev") == "save":
                    saved = coins
    except FileNotFoundError:
        pass
    return saved


def board_best(path, fail):
    """The best score of the board in leaderboard.json, or None when there is no file; fails on a file the game
    would not write."""
    try:
        with open(path, "rb") as f:
            text = f.read()
    except FileNotFoundError:
        return None
    try:
        boards = json.loads(text)
    except ValueError:
        fail(f"leaderboard.json is not JSON: {text[:200]!r}")
    if not isinstance(boards, dict):
        fail(f"leaderboard.json is not an object: {text[:200]!r}")
    best = None
    for name, entries in boards.items():
        scores = [e.get("score") for e in entries if isinstance(e, dict)] if isinstance(entries, list) else None
        if scores is None or len(scores) != len(entries) or len(scores) > 10 or \
                not all(isinstance(v, int) for v in scores) or scores != sorted(set(scores), reverse=True):
            fail(f"leaderboard.json holds a board {name!r} the game would not write: {text[:200]!r}")
        if name == "highscore" and scores:
            best = scores[0]
    return best


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", default=os.path.join(here, "..", "build", "snowlane"))
    parser.add_argument("--kills", type=int, default=500)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="snowlane-crash-")
    data = os.path.join(work, "data")
    prefs = os.path.join(data, "prefs.json")
    trace = os.path.join(work, "trace.jsonl")
    keys = set()
    coins = 0
    saves = 0
    rounds_with_saves = 0
    leftovers = 0
    refused = 0
    best = None
    started = time.monotonic()

    def fail(message):
        print(f"crash test: FAILED after {kill} kills: {message}")
        print(f"crash test: the data folder is kept in {data}")
        sys.exit(1)

    for kill in range(args.kills):
        game = subprocess.Popen(
            [args.game, "--headless", "--autoplay", "--seconds", "1000000", "--data-dir", data, "--trace", trace,
             "--seed", str(kill + 1)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(rng.uniform(0.005, 0.4))
        if rng.random() < 0.2 and game.poll() is None:
            second = subprocess.run(
                [args.game, "--headless", "--autoplay", "--seconds", "1", "--data-dir", data],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
            if second.returncode != 1 or b"in use by another Snowlane game" not in second.stderr:
                fail(f"a second game on the folder was not refused: {second.returncode} "
                     f"{second.stderr.decode(errors='replace').strip()}")
            refused += 1
        game.send_signal(signal.SIGKILL)
        _, err = game.communicate()
        if game.returncode != -signal.SIGKILL:
            fail(f"the game ended by itself with {game.returncode}: {err.decode(errors='replace').strip()}")
        leftovers = max(leftovers, sum(1 for n in os.listdir(data) if ".tmp." in n) if os.path.isdir(data) else 0)
        corrupt = [n for n in os.listdir(data) if ".corrupt" in n] if os.path.isdir(data) else []
        if corrupt:
            fail(f"a file was set aside as corrupt: {corrupt}")
        if not os.path.exists(prefs):
            if keys:
                fail("prefs.json is gone")
            continue
        with open(prefs, "rb") as f:
            text = f.read()
        try:
            store = json.loads(text)
        except ValueError:
            fail(f"prefs.json is not JSON: {text[:200]!r}")
        if not isinstance(store, dict) or not all(isinstance(v, int) for v in store.values()):
            fail(f"prefs.json is not an object of integers: {text[:200]!r}")
        if not keys <= set(store):
            fail(f"keys were lost: {sorted(keys - set(store))}")
        keys |= set(store)
        now = store.get("Coins", 0)
        traced = last_traced_save_coins(trace)
        if now < coins:
            fail(f"coins went down from {coins} to {now}")
        if traced is not None and now < traced:
            fail(f"the trace shows a save of {traced} coins but the file holds {now}")
        with open(trace, "rb") as f:
            done = sum(1 for line in f if b'"ev":"save"' in line)
        saves += done
        rounds_with_saves += 1 if done else 0
        coins = now
        now_best = board_best(os.path.join(data, "leaderboard.json"), fail)
        if best is not None and (now_best is None or now_best < best):
            fail(f"the board's best went from {best} to {now_best}")
        best = now_best
    elapsed = time.monotonic() - started
    print(f"crash test: {args.kills} kills in {elapsed:.0f} s; {rounds_with_saves} rounds were killed after saving, "
          f"{saves} saves traced; every kill left prefs.json whole with all {len(keys)} keys and {coins} coins at the "
          f"end; the board's best at the end {best}; {refused} second games on the folder refused; at most "
          f"{leftovers} temporary file(s) left by a kill, removed by the next start")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
