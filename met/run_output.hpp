#pragma once
// One output of a model run: the values the run loop puts go to the text file
// (a RecordWriter), to a sink of whole records (a NetCDF file), or to both.
// The text keeps its lines as the loop ends them; the sink receives a record
// each time `per_record` values have come, whatever the lines (snowpoint's
// step is three lines of text and one record).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "real.hpp"
#include "record_sink.hpp"
#include "record_writer.hpp"

class RunOutput {
 public:
  // `text` and `records` (either may be null) stay the caller's and outlive this.
  RunOutput(RecordWriter* text, RecordSink* records, size_t per_record)
      : text_(text), records_(records), record_(records ? per_record : 0) {}

  void put(int32_t v) {
    if (text_) text_->put(v);
    if (records_) add(static_cast<real>(v));
  }
  void put(real v) {
    if (text_) text_->put(v);
    if (records_) add(v);
  }
  void put(std::span<const real> values) {
    if (text_) text_->put(values);
    if (records_)
      for (real v : values) add(v);
  }
  void end_record() {  // the end of a line of the text
    if (text_) text_->end_record();
  }

  // Finishes both outputs; throws OutputError.
  void close() {
    if (text_) text_->close();
    if (records_) records_->close();
  }

  // After a fault of the run (a step that cannot go on, bad forcing), the
  // whole records written so far are kept, in the sink as in the text;
  // a failure here has a cause that the fault in hand outranks.
  void close_after_fault() noexcept {
    try {
      if (text_) text_->flush();
    } catch (...) {
    }
    try {
      if (records_) records_->close();
    } catch (...) {
    }
  }

 private:
  void add(real v) {
    record_[filled_++] = v;
    if (filled_ == record_.size()) {
      filled_ = 0;
      records_->record(record_);
    }
  }

  RecordWriter* text_;
  RecordSink* records_;
  std::vector<real> record_;  // the record in progress
  size_t filled_ = 0;
};
