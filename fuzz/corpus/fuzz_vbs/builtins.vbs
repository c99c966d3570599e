' every family once
s = Replace(Mid("hello world", 2, 5), "l", "L", 1, -1, vbTextCompare) & Chr(65) & ChrW(8364)
p = InStrRev(s, "L") + InStr(1, s, "l", 1) + Len(Trim("  x  ")) + StrComp("a", "B", 1)
j = Join(Split("a,b,,c", ",", 3), "-") & String(3, "*") & Space(2) & StrReverse("abc")
d = DateAdd("m", 1, #1/31/2024#) : e = DateDiff("ww", #1/1/2024#, #12-16-2008 15:45#, vbMonday)
f = DatePart("ww", Now, vbMonday, vbFirstFourDays) & WeekdayName(Weekday(Date)) & MonthName(2, True)
g = DateSerial(2024, 14, 0) + TimeSerial(25, -1, 0) + DateValue("2024-07-04") + TimeValue("3:45 PM")
h = FormatNumber(-1234.5, 1, 0, -1, -1) & FormatPercent(0.25) & FormatDateTime(Now, vbLongDate)
k = Round(2.5) + Int(-1.5) + Fix(-1.5) + Abs(-3) + Sgn(-2) + Sqr(16) + Log(Exp(1)) + Atn(1) + Cos(0) + Sin(0) + Tan(0)
Randomize 7 : r = Rnd(-1) + Rnd + Rnd(0)
m = Hex(-1) & Oct(CLng(-1)) & CStr(CDbl("1.5") + CLng(2.5) + CInt(3.5) + CByte(7) + CSng(1) + CCur(1.23456)) & CBool(1) & CDate("7/4/2024")
n = IsArray(j) Or IsEmpty(q) Or IsNull(Null) Or IsNumeric("12") Or IsObject(Nothing) Or IsDate("x")
o = MsgBox("hi", vbYesNo + vbQuestion, "t") & InputBox("name", "t", "def") & vbCrLf & vbTab & Timer
