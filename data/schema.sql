-- Tables of the program's database file "Doc.dll".
-- Every id is a counter that is never given out twice. Texts compare and sort
-- without regard to letter case.

CREATE TABLE termcat (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  termcatname TEXT COLLATE NOCASE,
  upid INTEGER DEFAULT 0
);

CREATE TABLE term (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  termE TEXT COLLATE NOCASE,
  termC TEXT COLLATE NOCASE
);
CREATE INDEX term_termE ON term (termE);

CREATE TABLE termcattoterm (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  catid INTEGER,
  termid INTEGER
);
CREATE INDEX termcattoterm_catid ON termcattoterm (catid);
CREATE INDEX termcattoterm_termid ON termcattoterm (termid);
CREATE INDEX termcattoterm_catid_termid ON termcattoterm (catid, termid);

CREATE TABLE webterm (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  termE TEXT COLLATE NOCASE
);
CREATE INDEX webterm_termE ON webterm (termE);

CREATE TABLE weblinks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  weblink TEXT COLLATE NOCASE,
  finished INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX weblinks_weblink ON weblinks (weblink);
CREATE INDEX weblinks_finished ON weblinks (finished);

CREATE TABLE doccat (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  doccatname TEXT COLLATE NOCASE,
  url TEXT COLLATE NOCASE,
  upid INTEGER DEFAULT 0,
  localaddress TEXT COLLATE NOCASE
);
CREATE INDEX doccat_url ON doccat (url);

CREATE TABLE MAYA (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  termE TEXT COLLATE NOCASE,
  termC TEXT COLLATE NOCASE,
  url TEXT COLLATE NOCASE
);
CREATE INDEX MAYA_termE ON MAYA (termE);

CREATE TABLE lyndacat (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  catname TEXT COLLATE NOCASE,
  catname_ch TEXT COLLATE NOCASE
);

CREATE TABLE lyndaitem (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  itemname TEXT COLLATE NOCASE,
  itemname_ch TEXT COLLATE NOCASE,
  intro TEXT COLLATE NOCASE,
  intro_ch TEXT COLLATE NOCASE
);

CREATE TABLE term1 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  termE TEXT COLLATE NOCASE,
  termC TEXT COLLATE NOCASE
);
