/* A client of the SQLCipher 4 engine, built from its sources by the test:
 *
 *   sqlcipher4_tool run <file> <password> <settings> <sql>
 *
 * opens (or creates) the file, applies the key and then the settings (SQL,
 * may be empty) and runs the SQL, printing the first column of every row,
 * one a line. Exits 1 with the engine's message when any step fails. */
#include <stdio.h>

#include "sqlite3.h"

static int Print(void* unused, int columns, char** values, char** names) {
  (void)unused;
  (void)names;
  if (columns > 0) printf("%s\n", values[0] ? values[0] : "<null>");
  return 0;
}

int main(int argc, char** argv) {
  sqlite3* db = 0;
  char* error = 0;
  char* key;
  int rc;
  if (argc != 6) {
    fprintf(stderr, "usage: sqlcipher4_tool run <file> <password> <settings> <sql>\n");
    return 2;
  }
  if (sqlite3_open(argv[2], &db) != SQLITE_OK) {
    fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    return 1;
  }
  key = sqlite3_mprintf("PRAGMA key = %Q;%s", argv[3], argv[4]);
  rc = sqlite3_exec(db, key, 0, 0, &error);
  sqlite3_free(key);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, argv[5], Print, 0, &error);
  if (rc != SQLITE_OK) {
    fprintf(stderr, "%s\n", error ? error : sqlite3_errstr(rc));
    sqlite3_close(db);
    return 1;
  }
  printf("cipher %s\n", sqlite3_libversion());
  return sqlite3_close(db) == SQLITE_OK ? 0 : 1;
}
