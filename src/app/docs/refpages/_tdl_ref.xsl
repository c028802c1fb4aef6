<?xml version="1.0" encoding="utf-8"?>
<!-- Reference pages: one object's digest, description, arguments, messages,
     attributes and related pages. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
	<xsl:include href="../_tdl_common.xsl"/>
	<xsl:include href="../_tdl_platform.xsl"/>
	<xsl:output method="html" encoding="utf-8"/>

	<xsl:template match="/"><xsl:apply-templates select="tdlobject"/></xsl:template>
	<xsl:template match="tdlobject">
		<html>
			<xsl:call-template name="head"><xsl:with-param name="title" select="@name"/></xsl:call-template>
			<body>
				<div class="basestyle">
					<div class="pagetitle"><span class="objectname"><xsl:value-of select="@name"/></span></div>
					<div class="digest"><xsl:apply-templates select="digest"/></div>
					<div class="bodytext"><xsl:apply-templates select="description"/></div>
					<xsl:if test="objarglist/objarg">
						<div class="header2"><xsl:value-of select="$common/label[@key='arguments']"/></div>
						<dl class="entries"><xsl:apply-templates select="objarglist/objarg"/></dl>
					</xsl:if>
					<xsl:if test="methodlist/method">
						<div class="header2"><xsl:value-of select="$common/label[@key='messages']"/></div>
						<dl class="entries"><xsl:apply-templates select="methodlist/method"/></dl>
					</xsl:if>
					<xsl:if test="attributelist/attribute">
						<div class="header2"><xsl:value-of select="$common/label[@key='attributes']"/></div>
						<dl class="entries"><xsl:apply-templates select="attributelist/attribute"/></dl>
					</xsl:if>
					<xsl:if test="seealsolist/seealso">
						<div class="header2"><xsl:value-of select="$common/label[@key='seealso']"/></div>
						<ul><xsl:apply-templates select="seealsolist/seealso"/></ul>
					</xsl:if>
					<xsl:call-template name="footer"/>
				</div>
			</body>
		</html>
	</xsl:template>
	<xsl:template match="objarg|method|attribute">
		<dt><xsl:value-of select="@name"/><xsl:for-each select="arglist/arg"> [<xsl:value-of select="@name"/>]</xsl:for-each></dt>
		<dd><xsl:apply-templates select="digest"/><xsl:text> </xsl:text><xsl:apply-templates select="description"/></dd>
	</xsl:template>
	<xsl:template match="digest|description"><xsl:apply-templates/></xsl:template>
	<xsl:template match="seealso"><li><a href="{@name}.zunref.xml"><xsl:value-of select="@name"/></a></li></xsl:template>
</xsl:stylesheet>
