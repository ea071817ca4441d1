// The reading rules of text files, one byte at a time, as the oracle of the targets that read
// files: CR, CR LF and LF, a CR right after LFs, 0 dropped, 26 ending the content.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

class LineModel {
 public:
  explicit LineModel(std::string_view bytes) : bytes_(bytes) {}

  // No line is left: the content has ended, or the next byte is the end of the data or 26.
  bool atEnd() const { return ended_ || position_ == bytes_.size() || bytes_[position_] == 26; }

  // The next line; false when none is left (the reader's error 62), or when the line would be
  // longer than a text can be (the reader's error 5, `tooLong` set).
  bool readLine(std::string& line) {
    line.clear();
    if (atEnd()) return false;
    bool afterLineFeed = false;
    while (position_ < bytes_.size()) {
      const char c = bytes_[position_++];
      if (c == 26) {
        --position_;  // it stays unread
        ended_ = true;
        return true;
      }
      if (c == 13 && !afterLineFeed) {
        if (position_ < bytes_.size() && bytes_[position_] == 10) ++position_;
        return true;
      }
      if (c == 0) {
        afterLineFeed = false;
        continue;
      }
      afterLineFeed = c == 10;
      if (line.size() == kMaxLine) {
        tooLong = true;
        return false;
      }
      line += c;
    }
    ended_ = true;
    return true;
  }

  // Every line the file holds (stops early at a line that is too long).
  std::vector<std::string> allLines() {
    std::vector<std::string> lines;
    std::string line;
    while (readLine(line)) lines.push_back(line);
    return lines;
  }

  bool tooLong = false;

 private:
  static constexpr std::size_t kMaxLine = 32767;
  std::string_view bytes_;
  std::size_t position_ = 0;
  bool ended_ = false;
};

}  // namespace fuzz
