#!/usr/bin/env python3
"""Makes the documentation database that the documentation window's search
reads: the pages of the shipped documentation folder indexed into the four
tables the search queries (files, objects, roles, docs), each page's text
flattened into its content.

Usage: scripts/gen_docdb.py DOCS_FOLDER OUTPUT_DB

Vignettes (*.zunvig.xml), tutorials (*.zuntut.xml) and reference pages
(*.zunref.xml) are found in the subfolders of their kind's folder, help
patchers (*.zunhelp, patcher JSON) anywhere below the folder. A page is
named by its root's "name" attribute, else by its file name. The database
is written to a file beside the output and renamed over it, so a failed
run leaves the old one whole."""
import json
import os
import re
import sqlite3
import sys
import xml.etree.ElementTree as ET

KINDS = [('vignettes', '.zunvig.xml', 'vignette'),
         ('tutorials', '.zuntut.xml', 'tutorial'),
         ('refpages', '.zunref.xml', 'reffile')]


def flattened(text):
    return re.sub(r'\s+', ' ', text).strip()


def page_entry(path):
    root = ET.parse(path).getroot()
    name = root.get('name') or os.path.basename(path).split('.')[0]
    return name, flattened(''.join(root.itertext()))


def help_entry(path):
    with open(path, encoding='utf-8') as f:
        patcher = json.load(f).get('patcher', {})
    texts = [b.get('box', {}).get('text', '') for b in patcher.get('boxes', [])]
    return os.path.basename(path).split('.')[0], flattened(' '.join(t for t in texts if isinstance(t, str)))


def pages(docs):
    for kind, suffix, role in KINDS:
        top = os.path.join(docs, kind)
        if not os.path.isdir(top):
            continue
        for sub in sorted(os.listdir(top)):
            folder = os.path.join(top, sub)
            if not os.path.isdir(folder):
                continue
            for name in sorted(os.listdir(folder)):
                if name.endswith(suffix):
                    yield role, name, page_entry(os.path.join(folder, name))
    for folder, _, files in sorted(os.walk(docs)):
        for name in sorted(files):
            if name.endswith('.zunhelp'):
                yield 'helpfile', name, help_entry(os.path.join(folder, name))


def build(docs, out):
    part = out + '.part'
    if os.path.exists(part):
        os.remove(part)
    db = sqlite3.connect(part)
    db.executescript('''
        CREATE TABLE files (file_id INTEGER PRIMARY KEY, filename TEXT NOT NULL);
        CREATE TABLE objects (object_id INTEGER PRIMARY KEY, name TEXT NOT NULL, file_id_ext INTEGER NOT NULL);
        CREATE TABLE roles (role_id INTEGER PRIMARY KEY, rolename TEXT NOT NULL UNIQUE);
        CREATE TABLE docs (doc_id INTEGER PRIMARY KEY, object_id_ext INTEGER NOT NULL,
                           role_id_ext INTEGER NOT NULL, doc_content TEXT NOT NULL, VALIDITY INTEGER NOT NULL);
    ''')
    roles = {}
    for role in ('vignette', 'tutorial', 'reffile', 'helpfile'):
        roles[role] = db.execute('INSERT INTO roles (rolename) VALUES (?)', (role,)).lastrowid
    for role, filename, (name, content) in pages(docs):
        file_id = db.execute('INSERT INTO files (filename) VALUES (?)', (filename,)).lastrowid
        object_id = db.execute('INSERT INTO objects (name, file_id_ext) VALUES (?, ?)', (name, file_id)).lastrowid
        db.execute('INSERT INTO docs (object_id_ext, role_id_ext, doc_content, VALIDITY) VALUES (?, ?, ?, 1)',
                   (object_id, roles[role], content))
    db.commit()
    db.close()
    os.replace(part, out)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[0])
        print('usage: scripts/gen_docdb.py DOCS_FOLDER OUTPUT_DB')
        return 2
    build(argv[1], argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
