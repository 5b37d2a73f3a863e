"""The full list the measurements from outside share: 254 records of ten
fields, as CSV for the program's import and as the peer address book's own
file, and the homes of both programs."""
import os
import subprocess

RECORDS = 254
NAMES = ["NAME", "STREET", "CITY", "STATE", "ZIP", "PHONE", "FIRM", "TITLE", "NOTE", "CODE"]
FIRST = ["JOHN", "Mary", "PETER", "ANN", "james", "LINDA", "Robert"]
LAST = ["SMITH", "Jones", "BROWN", "MILLER", "davis", "WILSON", "MOORE", "TAYLOR",
        "ANDERSON", "THOMAS", "Jackson"]
CITY = ["SPRINGFIELD", "Riverside", "FRANKLIN", "GREENVILLE", "BRISTOL"]


def records():
    """The records of the full list, the same as the sort benchmark's."""
    seed = 2024
    rows = []

    def nxt(n):
        nonlocal seed
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        return (seed >> 16) % n

    for k in range(1, RECORDS + 1):
        name = FIRST[nxt(7)] + " " + LAST[nxt(11)]
        row = [name, f"{100 + k} MAIN STREET", CITY[nxt(5)]]
        row += [f"{NAMES[i]} OF RECORD {k}" for i in range(3, 10)]
        rows.append(row)
    return rows


def write_csv(path):
    with open(path, "w") as f:
        f.write(",".join(NAMES) + "\n")
        for row in records():
            f.write(",".join(row) + "\n")


def write_peer_book(path):
    """The same records in the peer's own format, its ten fields filled."""
    keys = ["name", "address", "city", "state", "zip", "phone", "workphone", "nick",
            "notes", "email"]
    with open(path, "w") as f:
        f.write("# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n")
        for i, row in enumerate(records()):
            f.write(f"[{i}]\n")
            for key, value in zip(keys, row):
                if key == "email":
                    value = value.replace(" ", ".").lower() + "@example.org"
                f.write(f"{key}={value}\n")
            f.write("\n")


def program_home(rosterix, root):
    """A home of the program with the full list LIST on drive B, made by its
    own import (the first run also writes the shipped files)."""
    home = os.path.join(root, "home")
    csv = os.path.join(root, "list.csv")
    write_csv(csv)
    env = dict(os.environ, ROSTERIX_HOME=home)
    subprocess.run([rosterix, "import", csv, "--name", "LIST"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return home


def peer_home(root):
    """A home of the peer address book holding the full list."""
    home = os.path.join(root, "peer")
    os.makedirs(os.path.join(home, ".abook"), exist_ok=True)
    write_peer_book(os.path.join(home, ".abook", "addressbook"))
    with open(os.path.join(home, ".abook", "abookrc"), "w") as f:
        f.write("set autosave=false\n")
    return home
