"""The web resources the survey pages load, as the survey server hands them out: named bundles of
files per kind (the folder under the client's temporary folder), each with its hash. They are built
when asked for from the script libraries Debian installs (libjs-jquery, libjs-select2.js) and the
two small scripts of web/ beside this file; nothing of the libraries is kept in the repository.

A bundle's folder under its kind is its name, so the bundles are named after the folders the local
survey server reads: StarsQuestions/js/jquery.js, select2/js/select2.min.js, select2/css/... ."""

import hashlib
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
JQUERY = "/usr/share/javascript/jquery/jquery.min.js"
SELECT2 = "/usr/share/javascript/select2.js/select2.min.js"
SELECT2_CSS = "/usr/share/javascript/select2.js/select2.min.css"

# kind folder -> bundle name -> {path in the bundle: source file}
SOURCES = {
    "StarsQuestions": {
        "js": {"jquery.js": JQUERY, "jquery.raty.js": os.path.join(HERE, "web", "jquery.raty.js")},
    },
    "select2": {
        "js": {"select2.min.js": SELECT2, "select2-fix-disable.js": os.path.join(HERE, "web", "select2-fix-disable.js")},
        "css": {"select2.min.css": SELECT2_CSS},
    },
}


def bundle_files(kind):
    """{bundle name: {path: bytes}} of one kind, read now."""
    bundles = {}
    for name, files in SOURCES[kind].items():
        bundles[name] = {}
        for path, source in files.items():
            with open(source, "rb") as f:
                bundles[name][path] = f.read()
    return bundles


def bundle_hash(files):
    digest = hashlib.md5()
    for path in sorted(files):
        digest.update(path.encode() + b"\0" + files[path] + b"\0")
    return digest.hexdigest().upper()


def bundle_text(files, digest):
    """The text form of a bundle: the count, then per file its path, the length of its compressed
    bytes and those bytes as an integer array; "hash.txt" holds the bundle's hash."""
    entries = dict(files)
    entries["hash.txt"] = digest.encode()
    parts = ["$%d" % len(entries)]
    for path, content in entries.items():
        packed = zlib.compress(content)
        parts += ["$" + path, "$%d" % len(packed), str(len(packed))] + [str(b) for b in packed]
    return ",".join(parts)


def package_resources():
    """The double's resources entry for each kind: {"list": "name;hash;...", "bundles": {name: text}}."""
    resources = {}
    for kind in SOURCES:
        listed, texts = [], {}
        for name, files in bundle_files(kind).items():
            digest = bundle_hash(files)
            listed += [name, digest]
            texts[name] = bundle_text(files, digest)
        resources[kind] = {"list": ";".join(listed), "bundles": texts}
    return resources


def install(folder):
    """Writes every bundle's files into a temporary folder of the client (folder/kind/name/path), as
    the synchronisation would."""
    for kind in SOURCES:
        for name, files in bundle_files(kind).items():
            for path, content in files.items():
                target = os.path.join(folder, kind, name, path)
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, "wb") as f:
                    f.write(content)
