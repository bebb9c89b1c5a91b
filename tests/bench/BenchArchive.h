#pragma once

// Writes Scadiario.TXT in the working folder with this many records, all alike but for their
// description's number, as the benchmarks of the editor open it. False when it cannot be written.
bool WriteBenchArchive(int records);
