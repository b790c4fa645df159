// The texts that the engine connection and the synthesis run show in the status bar.
#pragma once

namespace sorvelin::status {

inline constexpr char kConnected[] = "已成功连接服务器";
inline constexpr char kInitFailed[] = "初始化失败";
inline constexpr char kEmptyText[] = "请输入要生成成语音的文字";
inline constexpr char kIncompleteSettings[] = "请将合成参数设置完整!";
inline constexpr char kSessionFailed[] = "启动会话失败，请检查appid是否可用";
inline constexpr char kTextRefused[] = "发送转换文本失败";
inline constexpr char kTextSent[] = "成功发送转换文本，等待返回结果中......";
inline constexpr char kGenerating[] = "正在生成语音，请稍候...";
inline constexpr char kGenerated[] = "语音已生成!";
inline constexpr char kSaved[] = "语音文件已合成并保存于程序目录";
// A run that stops before the engine has reported the end of the audio.
inline constexpr char kTimedOut[] = "等待语音数据超时，语音生成已停止";
inline constexpr char kSessionEnded[] = "会话已结束，语音生成已停止";
inline constexpr char kTooLong[] = "语音数据超出波形文件的上限，语音生成已停止";
// Followed by the reason the file could not be written.
inline constexpr char kSaveFailed[] = "语音文件保存失败：";

}  // namespace sorvelin::status
