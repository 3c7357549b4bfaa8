// 快捷跳转的入口：每个函数准备好变量，再进入对应的章节。
func JumpCh1()
{
	EXT_GOTO("MAIN00");
}

func JumpCh2()
{
	RSET("FL_DAY", "0");
	RSET("FL_LOVE", "1");
	RSET("FL_UMB", "1");
	EXT_GOTO("MAIN01");
}

func JumpCh3()
{
	RSET("FL_DAY", "4");
	RSET("FL_LOVE", "3");
	RSET("FL_UMB", "1");
	RSET("FL_CHO", "2");
	EXT_GOTO("MAIN02");
}

func main()
{
	EXT_GOTO("MAIN00");
}
