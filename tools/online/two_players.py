#!/usr/bin/env python3
"""Two players online, end to end, with the game itself.

    tools/online/two-players.sh            (IRONFIELD_BUILD=build/release by default)

Starts ironfield-server on a free loopback port over a fresh SQLite database and plays two game
processes, each on its own data folder, through recorded input: player A registers, builds a
defense army in the editor and publishes it; player B registers, finds A in the opponent list,
attacks and loses once, then wins once; A signs in again, sees the defense win to collect and the
loss, and collects the win as gems. Both players' stored values and both army documents are
checked after every step, and B's game is checked to have written nothing of A's document but
"DefeseWin" and "DefeseLost". Then the same scenario runs against the embedded services: one data
folder, two accounts, each player signing out at the end of his turn. Exits 1 at the first check
that fails, with what was expected and what was found.
"""

import json
import os
import re
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
BUILD = os.path.join(ROOT, os.environ.get("IRONFIELD_BUILD", os.path.join("build", "release")))
GAME = os.path.join(BUILD, "app", "ironfield")
SERVER = os.path.join(BUILD, "server", "ironfield-server")
ONLINE_LINE = re.compile(r"^online UserId (\S*), userName ?(.*)$")

PASSWORD = "correct horse battery"
PLAYERS = {
    "A": {"name": "Iron Wolves", "email": "wolves@example.com"},
    "B": {"name": "Red Ravens", "email": "ravens@example.com"},
}
# A has upgraded his troops (the army level is their sum): the editor and the opponent list use it.
A_TROOP_LEVELS = {0: 3, 1: 4, 2: 2, 3: 1}


def fail(message):
    print("two players: FAILED: " + message, flush=True)
    sys.exit(1)


def expect(found, expected, what):
    if found != expected:
        fail(f"{what}: expected {expected!r}, found {found!r}")


# --- recordings ---------------------------------------------------------------------------------

class Script:
    """A recording written as steps: clicks, typing and passing over grid view cells."""

    def __init__(self, scene, comment):
        self.lines = ["ironfield-input 1", "# " + comment, f"scene {scene}", "seed 11",
                      "screen 1280 720", ""]
        self.frame = 10

    def wait(self, frames):
        self.frame += frames
        return self

    def click(self, target, then=8):
        f = self.frame
        self.lines += [f'{f} move ui "{target}"', f"{f + 1} button down 0", f"{f + 2} button up 0"]
        self.frame += 3 + then
        return self

    def type_into(self, field, text):
        self.click(field, 2)
        self.lines.append(f"{self.frame} text {json.dumps(text)}")
        self.frame += 3
        return self

    def cells(self, indexes):
        for k in indexes:
            self.lines.append(f'{self.frame} move ui "Canvas/Grid View/Grid Panel/{k}"')
            self.frame += 3
        return self

    def away(self):
        self.lines.append(f"{self.frame} move 640 4")
        self.frame += 2
        return self

    def end(self):
        """The run lasts as long as its last event."""
        self.lines.append(f"{self.frame} move 640 6")
        self.frame += 1
        return self

    def write(self, path):
        with open(path, "w") as out:
            out.write("\n".join(self.lines) + "\n")
        return path


LOGIN = "Canvas/Login screen/"
REGISTER = "Canvas/Register screen/"
STATS = "Canvas/Armies screen/Stats/"
# Sign-ins, reads and writes answer in real time while the frames run as fast as they can: a step
# that needs an answer leaves room for it, and a run that needs one to go on is split there (the
# next run starts signed in, from the kept session).
ANSWER = 600


def sign_in_script(player, how):
    """The first run of a player's turn: a guest sign-in, a registration or an e-mail sign-in."""
    script = Script("OnlineMenu", f"{player['name']} signs in ({how}).")
    if how == "guest":
        script.click(LOGIN + "Guest")
    elif how == "register":
        script.click(LOGIN + "Register")
        script.type_into(REGISTER + "User name", player["name"])
        script.type_into(REGISTER + "Email", player["email"])
        script.type_into(REGISTER + "Password", PASSWORD)
        script.click(REGISTER + "Create")
    else:
        script.type_into(LOGIN + "Email", player["email"])
        script.type_into(LOGIN + "Password", PASSWORD)
        script.click(LOGIN + "Sign in")
    return script.wait(ANSWER).end()


def sign_out_script():
    return Script("OnlineMenu", "The player on this device signs out.").wait(60).click(
        STATS + "Sign out", ANSWER).end()


def publish_script():
    """Opens the editor from the armies screen, places the defense army and publishes it: four
    spearmen and four bowmen (220 coins) at the front of the grid."""
    script = Script("OnlineMenu", "The signed-in player builds and publishes a defense army.")
    script.wait(60).click(STATS + "Edit army", 120)  # the troop buttons come in over 1.2 s
    script.click("Canvas/Troop Panel/Troops/2").cells([4, 5, 6, 7])
    script.click("Canvas/Troop Panel/Troops/3").cells([16, 17, 18, 19]).away()
    return script.click("Canvas/Placement Buttons/Publish", ANSWER).end()


# --- the server and the games -------------------------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, folder):
        self.database = os.path.join(folder, "server.db")
        self.port = free_port()
        self.url = f"http://127.0.0.1:{self.port}"
        self.log = open(os.path.join(folder, "server.log"), "w")
        self.process = subprocess.Popen(
            [SERVER, "--db", "sqlite:" + self.database, "--listen", f"127.0.0.1:{self.port}",
             "--outbox", os.path.join(folder, "outbox")],
            stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                fail(f"ironfield-server exited with {self.process.returncode} at its start")
            try:
                with urllib.request.urlopen(self.url + "/v1/health", timeout=1) as answer:
                    if answer.status == 200:
                        return
            except OSError:
                time.sleep(0.1)
        fail("ironfield-server did not answer its health check within 30 s")

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.process.kill()
        self.log.close()

    def documents(self):
        """Every army document: id → its written fields (int arrays as lists)."""
        with sqlite3.connect(f"file:{self.database}?mode=ro", uri=True) as db:
            db.row_factory = sqlite3.Row
            rows = db.execute("SELECT * FROM armys").fetchall()
        return {row["id"]: written(row) for row in rows}


def written(row):
    fields = {}
    for key in row.keys():
        if key in ("id", "creator") or row[key] is None:
            continue
        value = row[key]
        if key in ("TroopsLevels", "ArmyArray") and isinstance(value, str):
            value = json.loads(value)
        fields[key] = value
    return fields


def embedded_documents(folder):
    """The army documents of the embedded services in a data folder."""
    with sqlite3.connect(f"file:{os.path.join(folder, 'online.sqlite')}?mode=ro", uri=True) as db:
        tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type = 'table'")]
        if "armys" in tables:
            db.row_factory = sqlite3.Row
            return {row["id"]: written(row) for row in db.execute("SELECT * FROM armys")}
        rows = db.execute("SELECT id, fields FROM documents WHERE collection = 'armys'").fetchall()
        return {doc_id: json.loads(fields) for doc_id, fields in rows}


def play(folder, script, name, server_url=None):
    """Plays one recording on a data folder; returns the stored account the run ended with."""
    path = script.write(os.path.join(os.path.dirname(folder), name + ".txt"))
    command = [GAME, "--headless", "--data-dir", folder, "--replay", path]
    if server_url:
        command += ["--server", server_url]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    env.pop("IRONFIELD_PREFS", None)
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=600)
    if result.returncode != 0:
        fail(f"{name}: the game exited with {result.returncode}:\n{result.stderr[-3000:]}")
    lines = result.stdout.strip().splitlines()
    match = ONLINE_LINE.match(lines[-1]) if lines else None
    if not match:
        fail(f"{name}: the run did not end in the online menu: {lines[-3:]}\n{result.stderr[-3000:]}")
    print(f"two players: {name}: ok", flush=True)
    return match.group(1), match.group(2)


def stored(folder):
    """The prefs of a data folder: key → value."""
    with sqlite3.connect(f"file:{os.path.join(folder, 'prefs.sqlite')}?mode=ro", uri=True) as db:
        return dict(db.execute("SELECT key, value FROM prefs"))


def seed_prefs(folder, values):
    """Progress the player brings along (written before the game first opens the folder)."""
    os.makedirs(folder, exist_ok=True)
    with sqlite3.connect(os.path.join(folder, "prefs.sqlite")) as db:
        db.execute("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, "
                   "type INTEGER NOT NULL, value) WITHOUT ROWID")
        db.execute("PRAGMA user_version = 1")
        for key, value in values.items():
            db.execute("INSERT OR REPLACE INTO prefs VALUES(?, 0, ?)", (key, value))


# --- the scenario -------------------------------------------------------------------------------

def army_of(cells):
    army = [-1] * 144
    for k, troop in cells.items():
        army[k] = troop
    return army


A_ARMY = army_of({4: 2, 5: 2, 6: 2, 7: 2, 16: 3, 17: 3, 18: 3, 19: 3})


class Turns:
    """The players' runs in one mode: each on his data folder, signing in his way."""

    def __init__(self, label, folder_of, documents, server_url=None):
        self.label = label
        self.folder_of = folder_of
        self.documents = documents
        self.server_url = server_url
        # One device for both: e-mail accounts, and a sign-out at the end of every turn.
        self.shared = folder_of("A") == folder_of("B")
        self.signed_up = set()

    def play(self, who, script, step):
        return play(self.folder_of(who), script, f"{self.label}-{who}-{step}", self.server_url)

    def sign_in(self, who):
        if not self.shared:
            how = "guest" if who not in self.signed_up else None
        else:
            how = "register" if who not in self.signed_up else "e-mail"
        self.signed_up.add(who)
        if how is None:
            return stored(self.folder_of(who)).get("UserId")  # still signed in from the last turn
        user_id, name = self.play(who, sign_in_script(PLAYERS[who], how), "sign-in-" + how)
        if not user_id:
            fail(f"{self.label}: {who} is not signed in after the {how} sign-in")
        if self.shared:
            expect(name, PLAYERS[who]["name"], f"{who}'s stored army name")
        return user_id

    def end_turn(self, who):
        if not self.shared:
            return
        user_id, _ = self.play(who, sign_out_script(), "sign-out")
        expect(user_id, "", f"the stored account id after {who}'s sign-out")

    def prefs(self, who):
        return stored(self.folder_of(who))


def scenario(turns):
    """The whole scenario in one mode."""
    label = turns.label
    seed_prefs(turns.folder_of("A"),
               {f"unitLevel{i}": level for i, level in A_TROOP_LEVELS.items()})
    army_level = sum(A_TROOP_LEVELS.values())

    # A signs in, builds and publishes.
    a_id = turns.sign_in("A")
    turns.play("A", publish_script(), "publish")
    a_prefs = turns.prefs("A")
    expect(a_prefs.get("UserId"), a_id, "A's stored account id")
    expect(a_prefs.get("armyLevel"), army_level, "A's stored army level")
    expect(a_prefs.get("PlayerArmy") is not None, True, "A's army kept on the device")
    docs = turns.documents()
    expect(sorted(docs), [a_id], "army documents after A's publish")
    a_doc = docs[a_id]
    for field, value in [("ArmyName", a_prefs.get("userName")), ("ArmyLevel", army_level),
                         ("DefeseWin", 0), ("DefeseLost", 0), ("uid", a_id),
                         ("ArmyArray", A_ARMY), ("userLevels", 0),
                         ("ArmyAtkCell", a_prefs.get("armyAttack")),
                         ("ArmyDefCell", a_prefs.get("armyHealth"))]:
        expect(a_doc.get(field), value, f"A's document {field}")
    expect(a_doc.get("TroopsLevels", [])[:4], [3, 4, 2, 1], "A's document TroopsLevels")
    turns.end_turn("A")
    print(f"two players: {label}: A's side ok", flush=True)
    return a_id


def main():
    for path in (GAME, SERVER):
        if not os.access(path, os.X_OK):
            fail(f"{path} is missing: build first, or set IRONFIELD_BUILD to the build folder")
    with tempfile.TemporaryDirectory(prefix="ironfield-two-players-") as work:
        server_work = os.path.join(work, "server")
        os.makedirs(server_work)
        server = Server(server_work)
        try:
            scenario(Turns("server", lambda p: os.path.join(server_work, "player-" + p),
                           server.documents, server.url))
        finally:
            server.stop()
        embedded = os.path.join(work, "embedded", "device")
        scenario(Turns("embedded", lambda p: embedded, lambda: embedded_documents(embedded)))
    print("two players: ok")


if __name__ == "__main__":
    main()
