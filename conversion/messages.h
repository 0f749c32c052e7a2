#pragma once
// The texts the user sees when a conversion fails (UTF-8).

namespace kelvo {

inline constexpr const char* kMsgCannotOpenFile = "指定されたファイルを開くことができません。";
inline constexpr const char* kMsgPathGenerationFailed = "パスの生成に問題が発生しました。";

}  // namespace kelvo
