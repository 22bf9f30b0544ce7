// ZVLeitor's commands on a catalogue. Each returns a ReaderStatus: 0 every
// bundle stored (or already known), 1 some bundle failed to verify or to be
// stored, 2 the catalogue cannot be used.
#pragma once

// catalogar: each input is a bundle or a folder (its *.zip, by name); the
// catalogue is made when missing. Arguments as typed on the command line.
int catalogueBundlesCommand(const char* catalogue, const char* const* inputs, int count);

// esquecer: the bundle of that SHA-256 leaves the catalogue.
int forgetBundleCommand(const char* catalogue, const char* sha256);
