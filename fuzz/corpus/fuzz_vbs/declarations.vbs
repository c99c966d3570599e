Option Explicit
Dim a, b(3), c()
Const Limit = 10, Name = "pump"
ReDim c(2)
ReDim Preserve c(5)
c(5) = #7/4/2024#
b(0) = &HFF + &O17 - 1.5E3
Set a = Nothing
a = Array(1, "two", Null, Empty, True)
WScript.Echo UBound(a), LBound(c), TypeName(a), VarType(c(5))
