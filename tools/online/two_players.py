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


ATTACK = "Canvas/Armies screen/List/Rows/Army cell(Clone)/Attack button"
def attack_script(comment, ranks, battle_frames):
    """From the armies screen, attacks the first army of the list with `ranks` ((troop, cells)
    pairs), watches the battle for `battle_frames` (to its end and the end panel) and goes back to
    the opponent list."""
    script = Script("OnlineMenu", comment)
    script.wait(ANSWER).click(ATTACK, 120)  # the list answers, then the troop buttons come in
    for troop, cells in ranks:
        script.click(f"Canvas/Troop Panel/Troops/{troop}").cells(cells)
    script.away().click("Canvas/Placement Buttons/Start", battle_frames)
    return script.click("Canvas/End Panel/Next Level", ANSWER).end()


def visit_script(comment):
    return Script("OnlineMenu", comment).wait(ANSWER).end()


def collect_script():
    return Script("OnlineMenu", "The player collects his defense wins as gems.").wait(ANSWER).click(
        "Canvas/Armies screen/Collect/Collect button", ANSWER).end()


# --- the server and the games -------------------------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


REQUEST_LINE = re.compile(r"\] \S+ (GET|POST|PATCH|PUT|DELETE) (\S+) (\d+) ", re.M)


class Server:
    def __init__(self, folder):
        self.database = os.path.join(folder, "server.db")
        self.port = free_port()
        self.url = f"http://127.0.0.1:{self.port}"
        self.log = open(os.path.join(folder, "server.log"), "w")
        self.process = subprocess.Popen(
            [SERVER, "--db", "sqlite:" + self.database, "--listen", f"127.0.0.1:{self.port}",
             "--outbox", os.path.join(folder, "outbox"), "--verbose"],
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

    def requests(self):
        """Every request served so far: (method, path, status), in order."""
        self.log.flush()
        with open(self.log.name) as f:
            return REQUEST_LINE.findall(f.read())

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


OUTCOME_LINE = re.compile(r"^outcome (\w+), gems paid (\d+),")


def play(folder, script, name, server_url=None, dump=None):
    """Plays one recording on a data folder; returns the stored account the run ended with and
    the outcome of its last battle ("none", "victory" or "defeat") with the gems it paid."""
    path = script.write(os.path.join(os.path.dirname(folder), name + ".txt"))
    command = [GAME, "--headless", "--data-dir", folder, "--replay", path]
    if dump:
        command += ["--dump-scene", dump]
    if server_url:
        command += ["--server", server_url]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    env.pop("IRONFIELD_PREFS", None)
    started = time.monotonic()
    result = subprocess.run(command, env=env, capture_output=True, text=True, timeout=600)
    seconds = time.monotonic() - started
    if result.returncode != 0:
        fail(f"{name}: the game exited with {result.returncode}:\n{result.stderr[-3000:]}")
    lines = result.stdout.strip().splitlines()
    match = ONLINE_LINE.match(lines[-1]) if lines else None
    if not match:
        fail(f"{name}: the run did not end in the online menu: {lines[-3:]}\n{result.stderr[-3000:]}")
    outcome = next((OUTCOME_LINE.match(line) for line in reversed(lines)
                    if OUTCOME_LINE.match(line)), None)
    print(f"two players: {name}: ok ({seconds:.1f} s)", flush=True)
    return Run(match.group(1), match.group(2), outcome.group(1) if outcome else "none",
               int(outcome.group(2)) if outcome else 0, result.stderr)


class Run:
    def __init__(self, user_id, user_name, outcome, gems_paid, log):
        self.log = log
        self.user_id = user_id
        self.user_name = user_name
        self.outcome = outcome
        self.gems_paid = gems_paid


def texts(dump):
    """Path → text of every text of a scene dump."""
    with open(dump) as f:
        objects = json.load(f)["objects"]
    return {o["path"]: c["text"] for o in objects for c in o.get("components", [])
            if c.get("type") == "Text"}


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

    def __init__(self, label, folder_of, documents, server=None):
        self.label = label
        self.folder_of = folder_of
        self.documents = documents
        self.server = server
        self.server_url = server.url if server else None
        # One device for both: e-mail accounts, and a sign-out at the end of every turn.
        self.shared = folder_of("A") == folder_of("B")
        self.signed_up = set()

    def play(self, who, script, step, dump=None):
        return play(self.folder_of(who), script, f"{self.label}-{who}-{step}", self.server_url,
                    dump)

    def sign_in(self, who):
        if not self.shared:
            how = "guest" if who not in self.signed_up else None
        else:
            how = "register" if who not in self.signed_up else "e-mail"
        self.signed_up.add(who)
        if how is None:
            return stored(self.folder_of(who)).get("UserId")  # still signed in from the last turn
        run = self.play(who, sign_in_script(PLAYERS[who], how), "sign-in-" + how)
        if not run.user_id:
            fail(f"{self.label}: {who} is not signed in after the {how} sign-in")
        if self.shared:
            expect(run.user_name, PLAYERS[who]["name"], f"{who}'s stored army name")
        return run.user_id

    def end_turn(self, who):
        if not self.shared:
            return
        run = self.play(who, sign_out_script(), "sign-out")
        expect(run.user_id, "", f"the stored account id after {who}'s sign-out")

    def prefs(self, who):
        return stored(self.folder_of(who))

    def requests(self):
        return self.server.requests() if self.server else []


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

    # B signs in, finds A in the list, attacks and loses, then attacks again and wins.
    requests_before = len(turns.requests())
    b_id = turns.sign_in("B")
    expect(b_id != a_id, True, "B's account differs from A's")
    gems_before = turns.prefs("B").get("playerGems", 0)
    lost = turns.play("B", attack_script("B attacks A with one peasant and loses.",
                                         [(0, [5])], 1000), "attack-lost")
    expect(lost.outcome, "defeat", "the outcome of B's first attack")
    a_after_loss = turns.documents()[a_id]
    expect(a_after_loss.get("DefeseWin"), 1, "A's DefeseWin after B's defeat")
    expect(a_after_loss.get("DefeseLost"), 0, "A's DefeseLost after B's defeat")
    expect(turns.prefs("B").get("playerGems", 0), gems_before, "B's gems after his defeat")
    won = turns.play("B", attack_script(
        "B attacks A with thirty-two swordsmen and sixteen bowmen and wins.",
        [(1, range(0, 32)), (3, range(36, 52))], 1500), "attack-won")
    expect(won.outcome, "victory", "the outcome of B's second attack")
    expect(won.gems_paid > 0, True, "gems paid for the victory")
    b_prefs = turns.prefs("B")
    expect(b_prefs.get("playerGems", 0), gems_before + won.gems_paid, "B's gems after his victory")
    docs = turns.documents()
    a_after = docs[a_id]
    expect(a_after.get("DefeseWin"), 1, "A's DefeseWin after B's victory")
    expect(a_after.get("DefeseLost"), 1, "A's DefeseLost after B's victory")
    # B's game changed nothing of A's document but the two results, and wrote only his own.
    changed = sorted(k for k in set(a_doc) | set(a_after) if a_doc.get(k) != a_after.get(k))
    expect(changed, ["DefeseLost", "DefeseWin"], "the fields of A's document B's game changed")
    expect(sorted(docs), sorted([a_id, b_id]), "army documents after B's attacks")
    expect(docs[b_id].get("atkPotions"), b_prefs.get("atkPotions", 0), "B's document atkPotions")
    expect(docs[b_id].get("defPotions"), b_prefs.get("defPotions", 0), "B's document defPotions")
    for run in (lost, won):
        expect("refused" in run.log, False, "a write of B's game refused")
    writes = [(m, p, st) for m, p, st in turns.requests()[requests_before:]
              if m != "GET" and p.startswith("/v1/armys")]
    for method, path, status in writes:
        expect((method, path in ("/v1/armys/" + a_id, "/v1/armys/" + b_id), status),
               ("PATCH", True, "200"), f"B's write {method} {path}")
    if turns.server_url:
        expect(any(p == "/v1/armys/" + a_id for _, p, _ in writes), True,
               "B's game wrote A's document")
    turns.end_turn("B")
    print(f"two players: {label}: B's side ok", flush=True)

    # A comes back: the win to collect and the loss are shown, and the win is paid as gems.
    turns.sign_in("A")
    dump = os.path.join(os.path.dirname(turns.folder_of("A")), f"{label}-A-back.json")
    turns.play("A", visit_script("A opens the online menu again."), "back", dump)
    a_prefs = turns.prefs("A")
    expect((a_prefs.get("Defenses"), a_prefs.get("Attacks")), (1, 1),
           "A's stored Defenses and Attacks")
    shown = texts(dump)
    expect(shown.get("Canvas/Armies screen/Collect/Text"), "Recolect 1 Defense Win",
           "the collection text A sees")
    expect(shown.get("Canvas/Armies screen/Collect/Gems"), "+120", "the gems A sees to collect")
    expect(shown.get("Canvas/Armies screen/Stats/Defenses lost"), "Defenses Lost: 1",
           "the loss count A sees")
    gems = a_prefs.get("playerGems", 0)
    turns.play("A", collect_script(), "collect")
    a_prefs = turns.prefs("A")
    expect(a_prefs.get("playerGems", 0), gems + 120, "A's gems after collecting")
    expect(a_prefs.get("Defenses"), 0, "A's Defenses after collecting")
    a_final = turns.documents()[a_id]
    expect((a_final.get("DefeseWin"), a_final.get("DefeseLost")), (0, 1),
           "A's DefeseWin and DefeseLost after collecting")
    turns.end_turn("A")
    print(f"two players: {label}: A's return ok", flush=True)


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
                           server.documents, server))
        finally:
            server.stop()
        embedded = os.path.join(work, "embedded", "device")
        scenario(Turns("embedded", lambda p: embedded, lambda: embedded_documents(embedded)))
    print("two players: ok")


if __name__ == "__main__":
    main()
