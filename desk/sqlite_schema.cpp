#include "desk/sqlite_schema.h"

// Days are reader day numbers (day_numbers.h); texts Windows-1252. Every
// table of a bundle's rows names it by sha256, so that forgetting one is a
// DELETE per table. coverage, day_owner and owned_counts carry the owner rule:
// coverage holds the candidates (whole bundles' period days per component),
// day_owner the chosen one per (shop, machine, component, day), owned_counts
// the owners' records summed per (shop, machine, day, network, status);
// touched_day is the scratch list of the days a store or forget changes,
// empty outside its transaction.
const char* const catalogueSchemaSql = R"sql(
CREATE TABLE bundle (
  sha256 TEXT PRIMARY KEY NOT NULL,
  size INTEGER NOT NULL,
  file_time INTEGER NOT NULL,
  kind INTEGER NOT NULL,
  card_numbers INTEGER NOT NULL,
  catalogued INTEGER NOT NULL,
  bundle_name TEXT NOT NULL,
  shop TEXT NOT NULL,
  machine TEXT NOT NULL,
  shop_source INTEGER NOT NULL,
  version TEXT NOT NULL,
  kit_version TEXT NOT NULL,
  system TEXT NOT NULL,
  command TEXT NOT NULL,
  run_start TEXT NOT NULL,
  run_end TEXT NOT NULL,
  period_text TEXT NOT NULL,
  clock TEXT NOT NULL,
  period_known INTEGER NOT NULL,
  first_day INTEGER NOT NULL,
  last_day INTEGER NOT NULL,
  status INTEGER NOT NULL,
  verdict TEXT NOT NULL,
  failures INTEGER NOT NULL,
  warnings INTEGER NOT NULL,
  files INTEGER NOT NULL,
  bytes INTEGER NOT NULL,
  omitted INTEGER NOT NULL,
  masked_numbers INTEGER NOT NULL,
  masked_tracks INTEGER NOT NULL,
  masked_files INTEGER NOT NULL,
  kept_numbers INTEGER NOT NULL,
  benchmark_found INTEGER NOT NULL,
  grade_crypto INTEGER NOT NULL,
  grade_write INTEGER NOT NULL,
  grade_read INTEGER NOT NULL,
  count_crypto INTEGER NOT NULL,
  count_write INTEGER NOT NULL,
  count_read INTEGER NOT NULL,
  disk_free_mb INTEGER NOT NULL,
  memory_free_mb INTEGER NOT NULL,
  records INTEGER NOT NULL,
  counted INTEGER NOT NULL,
  failed INTEGER NOT NULL,
  pending INTEGER NOT NULL,
  outside_period INTEGER NOT NULL,
  undated INTEGER NOT NULL,
  damaged_history_files INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX bundle_by_shop ON bundle (shop, machine, first_day);
CREATE TABLE bundle_flag (
  sha256 TEXT NOT NULL, position INTEGER NOT NULL,
  weight INTEGER NOT NULL, about TEXT NOT NULL, text TEXT NOT NULL,
  PRIMARY KEY (sha256, position)) WITHOUT ROWID;
CREATE TABLE bundle_figure (
  sha256 TEXT NOT NULL, position INTEGER NOT NULL,
  label TEXT NOT NULL, value TEXT NOT NULL,
  PRIMARY KEY (sha256, position)) WITHOUT ROWID;
CREATE TABLE bundle_omission (
  sha256 TEXT NOT NULL, position INTEGER NOT NULL,
  reason TEXT NOT NULL, path TEXT NOT NULL,
  PRIMARY KEY (sha256, position)) WITHOUT ROWID;
CREATE TABLE day_count (
  sha256 TEXT NOT NULL, shop TEXT NOT NULL, machine TEXT NOT NULL,
  component TEXT NOT NULL, day INTEGER NOT NULL,
  network TEXT NOT NULL, network_key TEXT NOT NULL, network_scope INTEGER NOT NULL,
  status INTEGER NOT NULL, status_class INTEGER NOT NULL, records INTEGER NOT NULL,
  PRIMARY KEY (sha256, component, day, network_key, network_scope, status)) WITHOUT ROWID;
CREATE INDEX day_count_by_day ON day_count (shop, machine, day);
CREATE TABLE log_day (
  sha256 TEXT NOT NULL, component TEXT NOT NULL, package TEXT NOT NULL, day INTEGER NOT NULL,
  files INTEGER NOT NULL, bytes INTEGER NOT NULL,
  PRIMARY KEY (sha256, component, package, day)) WITHOUT ROWID;
CREATE TABLE record (
  sha256 TEXT NOT NULL, position INTEGER NOT NULL,
  component TEXT NOT NULL, day INTEGER NOT NULL, second_of_day INTEGER NOT NULL,
  terminal INTEGER NOT NULL, network TEXT NOT NULL, network_key TEXT NOT NULL,
  network_scope INTEGER NOT NULL, status INTEGER NOT NULL,
  amount_cents INTEGER NOT NULL, sequence INTEGER NOT NULL,
  PRIMARY KEY (sha256, position)) WITHOUT ROWID;
CREATE TABLE coverage (
  shop TEXT NOT NULL, machine TEXT NOT NULL, component TEXT NOT NULL, day INTEGER NOT NULL,
  first_day INTEGER NOT NULL, sha256 TEXT NOT NULL,
  PRIMARY KEY (shop, machine, component, day, sha256)) WITHOUT ROWID;
CREATE INDEX coverage_by_bundle ON coverage (sha256);
CREATE TABLE day_owner (
  shop TEXT NOT NULL, machine TEXT NOT NULL, component TEXT NOT NULL, day INTEGER NOT NULL,
  sha256 TEXT NOT NULL,
  PRIMARY KEY (shop, machine, component, day)) WITHOUT ROWID;
CREATE TABLE owned_count (
  shop TEXT NOT NULL, machine TEXT NOT NULL, day INTEGER NOT NULL,
  network TEXT NOT NULL, network_key TEXT NOT NULL, network_scope INTEGER NOT NULL,
  status INTEGER NOT NULL, status_class INTEGER NOT NULL, records INTEGER NOT NULL,
  PRIMARY KEY (shop, machine, day, network_key, network_scope, status)) WITHOUT ROWID;
CREATE INDEX owned_count_by_day ON owned_count (day);
CREATE TABLE touched_day (
  shop TEXT NOT NULL, machine TEXT NOT NULL, component TEXT NOT NULL, day INTEGER NOT NULL,
  PRIMARY KEY (shop, machine, component, day)) WITHOUT ROWID;
)sql";
