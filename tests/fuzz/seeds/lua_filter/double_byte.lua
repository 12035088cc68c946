-- 表示するテキスト
local s = "表示: ソフト\n"
local t = [[能力
予定]]
print(s .. t .. '十')
