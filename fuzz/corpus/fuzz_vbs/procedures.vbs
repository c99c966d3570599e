Function Twice(ByVal n)
  Twice = n * 2
  If n > 100 Then Exit Function
End Function
Sub Inc(ByRef v, Optional_)
  v = v + 1
  Exit Sub
End Sub
Sub Recurse(n)
  If n > 0 Then Recurse n - 1
End Sub
a = 1
Inc a, 0
Inc (a), 0
Call Inc(a, 0)
b = Twice(a) + Twice( _
  3)
Recurse 50
Recurse 100000
